#include "Core/PublishFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vantro {

namespace {

int systemLink(const char* from, const char* to) {
    return ::link(from, to);
}

int systemRenameNoReplace(const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

// The errors that mean "this file system cannot do that", not "that went wrong".
bool unsupported(int err) {
    return err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS || err == EINVAL;
}

PublishFile::Result failure(const std::string& what, int err) {
    return {err == EEXIST ? PublishFile::Outcome::taken : PublishFile::Outcome::failed,
            err == EEXIST ? "a file already exists at " + what
                          : "cannot name " + what + ": " + std::strerror(err)};
}

void syncFolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Copies FROM into a name created exclusively at TO: a file that appeared there is never touched.
PublishFile::Result copyIntoNewName(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return failure(from, errno);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return failure(to, err);
    }
    std::vector<char> buffer(1 << 20);
    int err = 0;
    for (;;) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : 0;
            break;
        }
        for (ssize_t done = 0; done < n && err == 0;) {
            const ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                err = w < 0 ? errno : EIO;
            else
                done += w;
        }
        if (err != 0)
            break;
    }
    if (err == 0 && ::fsync(out) != 0)
        err = errno;
    if (::close(out) != 0 && err == 0)
        err = errno;
    ::close(in);
    if (err != 0) {
        ::unlink(to.c_str());  // ours: created exclusively above
        return {PublishFile::Outcome::failed, "cannot write " + to + ": " + std::strerror(err)};
    }
    ::unlink(from.c_str());
    return {PublishFile::Outcome::published, {}};
}

}  // namespace

PublishFile::Calls& PublishFile::calls() {
    static Calls calls{systemLink, systemRenameNoReplace};
    return calls;
}

PublishFile::Result PublishFile::publish(const std::string& temporary,
                                         const std::string& destination) {
    Result result;
    if (calls().link(temporary.c_str(), destination.c_str()) == 0) {
        ::unlink(temporary.c_str());
        result.outcome = Outcome::published;
    } else if (const int err = errno; !unsupported(err)) {
        return failure(destination, err);
    } else if (calls().renameNoReplace(temporary.c_str(), destination.c_str()) == 0) {
        result.outcome = Outcome::published;
    } else if (const int err2 = errno; !unsupported(err2)) {
        return failure(destination, err2);
    } else {
        result = copyIntoNewName(temporary, destination);
        if (!result.ok())
            return result;
    }
    syncFolderOf(destination);
    return result;
}

}  // namespace vantro
