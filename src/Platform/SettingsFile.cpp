#include "Platform/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace vantro {

namespace {

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "is a folder";
    if (S_ISFIFO(mode))
        return "is a FIFO";
    if (S_ISSOCK(mode))
        return "is a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "is a device";
    return "is not a regular file";
}

std::string sizeRefusal() {
    return "is larger than " + std::to_string(SettingsFile::kMaxBytes / 1024) + " KiB";
}

// The file a write lands on: the path itself, or the regular file its link ends at.
std::optional<std::string> writeTarget(const std::string& path, std::string* why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            *why = std::string("cannot be examined: ") + std::strerror(errno);
            return std::nullopt;
        }
        struct stat link {};
        if (::lstat(path.c_str(), &link) == 0) {
            *why = "is a link that leads nowhere";  // or into a loop
            return std::nullopt;
        }
        return path;
    }
    if (!S_ISREG(st.st_mode)) {
        *why = kindOf(st.st_mode);
        return std::nullopt;
    }
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) {
        *why = std::string("cannot be resolved: ") + std::strerror(errno);
        return std::nullopt;
    }
    return std::string(resolved);
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

SettingsFile::Contents SettingsFile::read(const std::string& path) {
    Contents out;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        struct stat link {};
        if (errno == ENOENT && ::lstat(path.c_str(), &link) != 0)
            return out;  // absent: the defaults, and the first write creates it
        out.refusal = errno == ENOENT || errno == ELOOP
                          ? "is a link that leads nowhere"
                          : std::string("cannot be read: ") + std::strerror(errno);
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        out.refusal = kindOf(st.st_mode);
        return out;
    }
    if (st.st_size > kMaxBytes) {
        out.refusal = sizeRefusal();
        return out;
    }
    // Non-blocking, and checked again once open: what the name points at may have changed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        out.refusal = std::string("cannot be read: ") + std::strerror(errno);
        return out;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        out.refusal = kindOf(st.st_mode);
        ::close(fd);
        return out;
    }
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.refusal = std::string("cannot be read: ") + std::strerror(errno);
            break;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
        if (static_cast<std::int64_t>(bytes.size()) > kMaxBytes) {
            out.refusal = sizeRefusal();  // it grew while being read
            break;
        }
    }
    ::close(fd);
    if (out.refusal.empty())
        out.bytes = std::move(bytes);
    return out;
}

std::optional<std::string> SettingsFile::refusalToWrite(const std::string& path) {
    std::string why;
    if (!writeTarget(path, &why))
        return why;
    return std::nullopt;
}

bool SettingsFile::write(const std::string& path, const std::string& bytes, std::string* why) {
    std::string reason;
    auto target = writeTarget(path, &reason);
    if (!target) {
        if (why)
            *why = reason;
        return false;
    }
    const std::filesystem::path file(*target);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string temporary = file.parent_path().string();
    temporary.append("/.").append(file.filename().string()).append(".XXXXXX");
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        if (why)
            *why = std::string("cannot be written: ") + std::strerror(errno);
        return false;
    }
    // Keep the permissions of the file it replaces; a new file is private to the user.
    struct stat old {};
    if (::stat(target->c_str(), &old) == 0)
        (void)::fchmod(fd, old.st_mode & 07777);
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), target->c_str()) != 0) {
        const int err = written ? errno : savedErrno;
        ::unlink(temporary.c_str());
        if (why)
            *why = std::string("cannot be written: ") + std::strerror(err);
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace vantro
