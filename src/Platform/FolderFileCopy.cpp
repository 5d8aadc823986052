#include "Platform/FolderFileCopy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "Core/PublishFile.h"

namespace vantro {
namespace fs = std::filesystem;

namespace {

// Call it straight after the failed system call, because a later call may overwrite errno.
std::string errnoText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// An owned file descriptor.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    // Closes its own descriptor before taking the other's, and leaves the other at -1 so that each
    // descriptor is closed once.
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Unlike reset(), tells whether closing worked, as some file systems report a failed write at
    // that point. fd_ is cleared first, so the destructor does not close the same number again.
    // Holding nothing counts as success.
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }
    void reset() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

// write() may take less than it was given: if it takes 60 of 100 bytes, the loop continues with
// the 40 left. A call interrupted by a signal is repeated.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Flushing a file does not cover its entry in the folder, so without this a new name could be lost
// in a power cut. A failure is not reported.
void syncFolder(const std::string& folder) {
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync(dir.get());
}

// Writes the whole source into a new temporary file in `folder`; its path on success. LOCK holds
// the temporary's lock until the caller has published it: a start-up sweep removes only
// temporaries that nobody holds (those of a killed copy).
FolderFileCopy::Result copyToTemporary(const std::string& source, const std::string& folder,
                                       Fd& lock) {
    FolderFileCopy::Result result;
    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid()) {
        result.error = errnoText("Cannot read " + source);
        return result;
    }
    std::random_device rd;
    Fd out;
    std::string temporary;
    for (int attempt = 0; attempt < 16 && !out.valid(); ++attempt) {
        temporary = (fs::path(folder) / (".vantro-" + std::to_string(rd()) + ".partial")).string();
        out = Fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (!out.valid() && errno != EEXIST)
            break;
    }
    if (!out.valid()) {
        result.error = errnoText("Cannot write into " + folder);
        return result;
    }
    lock = Fd(::open(temporary.c_str(), O_RDONLY | O_CLOEXEC));
    if (lock.valid())
        ::flock(lock.get(), LOCK_EX);
    std::vector<char> buffer(1 << 20);
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.error = errnoText("Cannot read " + source);
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!writeAll(out.get(), buffer.data(), static_cast<size_t>(n))) {
            result.error = errnoText("Cannot write " + temporary);
            ok = false;
            break;
        }
    }
    if (ok && ::fsync(out.get()) != 0) {
        result.error = errnoText("Cannot flush " + temporary);
        ok = false;
    }
    if (!out.close() && ok) {
        result.error = errnoText("Cannot close " + temporary);
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return result;
    }
    result.ok = true;
    result.path = temporary;
    return result;
}

}  // namespace

int FolderFileCopy::removeAbandonedTemporaries(const std::string& folder) {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(".vantro-", 0) != 0 || name.size() < 16 ||
            name.compare(name.size() - 8, 8, ".partial") != 0)
            continue;
        // A copy under way holds its lock (from just after it made the file, hence the grace);
        // the lock goes with a killed process.
        std::error_code timeError;
        const auto age =
            fs::file_time_type::clock::now() - fs::last_write_time(it->path(), timeError);
        if (timeError || age < std::chrono::seconds(10))
            continue;
        Fd fd(::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (fd.valid() && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(it->path().c_str()) == 0)
            ++removed;
    }
    return removed;
}

FolderFileCopy::Result FolderFileCopy::copyUnique(const std::string& source,
                                                  const std::string& folder,
                                                  const std::string& name) {
    Fd lock;
    auto temporary = copyToTemporary(source, folder, lock);
    if (!temporary.ok)
        return temporary;
    fs::path wanted(name);
    std::string stem = wanted.stem().string(), extension = wanted.extension().string();
    Result result;
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = n == 1 ? name : stem + " " + std::to_string(n) + extension;
        std::string path = (fs::path(folder) / candidate).string();
        // Never replaces a file that appeared meanwhile: a taken name tries the next one.
        const auto published = PublishFile::publish(temporary.path, path);
        if (published.ok()) {
            result.ok = true;
            result.path = path;
            return result;
        }
        if (published.outcome != PublishFile::Outcome::taken) {
            result.error = "Cannot name the copy " + path + ": " + published.error;
            break;
        }
    }
    if (result.error.empty())
        result.error = "No free name for " + name + " in " + folder;
    ::unlink(temporary.path.c_str());
    return result;
}

FolderFileCopy::Result FolderFileCopy::copyNew(const std::string& source,
                                               const std::string& destination) {
    fs::path target(destination);
    std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    Fd lock;
    auto temporary = copyToTemporary(source, folder, lock);
    if (!temporary.ok)
        return temporary;
    Result result;
    // What appeared there meanwhile is never replaced.
    const auto published = PublishFile::publish(temporary.path, destination);
    if (!published.ok()) {
        result.error = published.outcome == PublishFile::Outcome::taken
                           ? destination + " already exists"
                           : "Cannot write " + destination + ": " + published.error;
        ::unlink(temporary.path.c_str());
        return result;
    }
    result.ok = true;
    result.path = destination;
    return result;
}

FolderFileCopy::Result FolderFileCopy::copyReplacing(const std::string& source,
                                                     const std::string& destination) {
    fs::path target(destination);
    std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    Fd lock;
    auto temporary = copyToTemporary(source, folder, lock);
    if (!temporary.ok)
        return temporary;
    Result result;
    if (::rename(temporary.path.c_str(), destination.c_str()) != 0) {
        result.error = errnoText("Cannot write " + destination);
        ::unlink(temporary.path.c_str());
        return result;
    }
    syncFolder(folder);
    result.ok = true;
    result.path = destination;
    return result;
}

}  // namespace vantro
