/*
 * Copies files in two stages: copyToTemporary() writes and flushes the data under a hidden
 * temporary name in the target folder, then a public method gives it the final name. copyUnique()
 * and copyNew() use link(), which refuses a taken name, while copyReplacing() uses rename(), which
 * replaces the old file. After naming, the folder itself is flushed. Failures come back as text in
 * Result, and the temporary file is unlinked on those paths.
 */
#include "Platform/FolderFileCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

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

// Writes the whole source into a new temporary file in `folder`; its path on success.
FolderFileCopy::Result copyToTemporary(const std::string& source, const std::string& folder) {
    FolderFileCopy::Result result;
    Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid()) {
        result.error = errnoText("Cannot read " + source);
        return result;
    }
    std::random_device rd;
    Fd out;
    std::string temporary;
    // O_EXCL refuses an existing name, so a clash leads to another random name, up to 16 tries.
    // Any other error ends the loop, since a new name would not cure it.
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
        // Zero means end of file; an empty source therefore gives an empty copy and counts as
        // success.
        if (n == 0)
            break;
        if (!writeAll(out.get(), buffer.data(), static_cast<size_t>(n))) {
            result.error = errnoText("Cannot write " + temporary);
            ok = false;
            break;
        }
    }
    // The data must reach the disk before the file gets its final name, or a crash could leave
    // that name on incomplete contents.
    if (ok && ::fsync(out.get()) != 0) {
        result.error = errnoText("Cannot flush " + temporary);
        ok = false;
    }
    // Closes after an earlier failure too, but then keeps the first error message.
    if (!out.close() && ok) {
        result.error = errnoText("Cannot close " + temporary);
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return result;
    }
    // From here the caller has to rename or unlink the temporary file.
    result.ok = true;
    result.path = temporary;
    return result;
}

}  // namespace

// The data is copied once, and then names are tried against that one temporary file.
FolderFileCopy::Result FolderFileCopy::copyUnique(const std::string& source,
                                                  const std::string& folder,
                                                  const std::string& name) {
    auto temporary = copyToTemporary(source, folder);
    if (!temporary.ok)
        return temporary;
    fs::path wanted(name);
    std::string stem = wanted.stem().string(), extension = wanted.extension().string();
    Result result;
    for (int n = 1; n < 10000; ++n) {
        // For "clip.mov" the candidates are "clip.mov", "clip 2.mov", "clip 3.mov" and so on up to
        // "clip 9999.mov".
        std::string candidate = n == 1 ? name : stem + " " + std::to_string(n) + extension;
        std::string path = (fs::path(folder) / candidate).string();
        // link() fails on an existing name, so a file that appeared meanwhile is never replaced.
        if (::link(temporary.path.c_str(), path.c_str()) == 0) {
            ::unlink(temporary.path.c_str());
            syncFolder(folder);
            result.ok = true;
            result.path = path;
            return result;
        }
        // A taken name moves on to the next number; other errors, such as a file system without
        // hard links, end the search.
        if (errno != EEXIST) {
            result.error = errnoText("Cannot name the copy " + path);
            break;
        }
    }
    // No error text at this point means that the loop ran out of numbers.
    if (result.error.empty())
        result.error = "No free name for " + name + " in " + folder;
    ::unlink(temporary.path.c_str());
    return result;
}

FolderFileCopy::Result FolderFileCopy::copyNew(const std::string& source,
                                               const std::string& destination) {
    fs::path target(destination);
    // A bare file name has no parent path, so "." is used. The temporary file has to share the
    // destination's file system, because link() cannot cross to another.
    std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    auto temporary = copyToTemporary(source, folder);
    if (!temporary.ok)
        return temporary;
    Result result;
    // link() fails on an existing name, so what appeared there meanwhile is never replaced.
    if (::link(temporary.path.c_str(), destination.c_str()) != 0) {
        result.error = errno == EEXIST ? destination + " already exists"
                                       : errnoText("Cannot write " + destination);
        ::unlink(temporary.path.c_str());
        return result;
    }
    ::unlink(temporary.path.c_str());
    syncFolder(folder);
    result.ok = true;
    result.path = destination;
    return result;
}

FolderFileCopy::Result FolderFileCopy::copyReplacing(const std::string& source,
                                                     const std::string& destination) {
    fs::path target(destination);
    std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    auto temporary = copyToTemporary(source, folder);
    if (!temporary.ok)
        return temporary;
    Result result;
    // The rename moves the temporary name itself, so nothing is left to unlink on success. Readers
    // of the destination see either the old file or the new one whole.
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
