#include "Engine/DraftFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <utility>

namespace vantro {
namespace {

constexpr size_t kMiB = 1u << 20;

std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}
std::function<void()>& halfWrittenHook() {
    static std::function<void()> hook;
    return hook;
}

uint64_t fnv1a(uint64_t hash, const unsigned char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string hex(uint64_t v) {
    static const char digits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4)
        out[static_cast<size_t>(i)] = digits[v & 15];
    return out;
}

std::string systemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Reads up to `size` bytes at `offset`; false on an error.
bool readAt(int fd, off_t offset, std::vector<unsigned char>& buffer, size_t size) {
    buffer.resize(size);
    size_t done = 0;
    while (done < size) {
        ssize_t n = pread(fd, buffer.data() + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    buffer.resize(done);
    return true;
}

// Opens a regular file for reading without following it into a FIFO or a device.
int openRegular(const std::string& path, struct stat& st, std::string* error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (error)
            *error = errno == ENOENT ? "the file is gone" : systemError("it cannot be opened");
        return -1;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        if (error)
            *error = "it is not a regular file";
        return -1;
    }
    return fd;
}

}  // namespace

std::string DraftFiles::folder() {
    std::filesystem::path base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        base = data;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local" / "share";
    else
        return {};
    auto dir = base / "vantro" / "drafts";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir, ec))
        return {};
    return dir.string();
}

std::string DraftFiles::absolutePath(const std::string& path) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec).lexically_normal().string();
    return ec ? path : absolute;
}

std::string DraftFiles::fileFor(const std::string& folder, const std::string& sourcePath) {
    const std::string absolute = absolutePath(sourcePath);
    uint64_t h = fnv1a(0xcbf29ce484222325ull,
                       reinterpret_cast<const unsigned char*>(absolute.data()), absolute.size());
    return (std::filesystem::path(folder) / (hex(h) + ".json")).string();
}

std::optional<DraftSource> DraftFiles::identify(const std::string& path, std::string* error) {
    struct stat st {};
    int fd = openRegular(path, st, error);
    if (fd < 0)
        return std::nullopt;
    DraftSource source;
    source.path = path;
    source.size = static_cast<uint64_t>(st.st_size);
    source.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // The first and the last MiB (the whole file when it is shorter than two), with the size.
    uint64_t hash = fnv1a(0xcbf29ce484222325ull,
                          reinterpret_cast<const unsigned char*>(&source.size), sizeof source.size);
    std::vector<unsigned char> buffer;
    const size_t head = static_cast<size_t>(std::min<uint64_t>(source.size, 2 * kMiB));
    bool ok = readAt(fd, 0, buffer, std::min(head, kMiB));
    hash = fnv1a(hash, buffer.data(), buffer.size());
    if (ok && source.size > kMiB) {
        const uint64_t tail = source.size > 2 * kMiB ? kMiB : source.size - kMiB;
        ok = readAt(fd, static_cast<off_t>(source.size - tail), buffer, static_cast<size_t>(tail));
        hash = fnv1a(hash, buffer.data(), buffer.size());
    }
    close(fd);
    if (!ok) {
        if (error)
            *error = "it cannot be read";
        return std::nullopt;
    }
    source.fingerprint = hash;
    return source;
}

bool DraftFiles::sourceMatches(const Draft& draft, std::string* error) {
    std::string why;
    auto now = identify(draft.source.path, &why);
    if (!now) {
        if (error)
            *error = "The video of this draft cannot be opened (" + why + ").";
        return false;
    }
    if (now->size != draft.source.size || now->modifiedNs != draft.source.modifiedNs ||
        now->fingerprint != draft.source.fingerprint) {
        if (error)
            *error = "The video of this draft has changed since it was edited.";
        return false;
    }
    return true;
}

bool DraftFiles::writeAtomically(const std::string& path, std::string_view bytes,
                                 std::string* error) {
    const std::filesystem::path target(path);
    const std::string dir = target.parent_path().empty() ? "." : target.parent_path().string();
    // A hidden name beside the target ("." + name + random suffix): never listed as a draft.
    std::string temp = dir;
    temp.append("/.").append(target.filename().string()).append(".XXXXXX");
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        if (error)
            *error = systemError("the draft cannot be written");
        return false;
    }
    std::function<void()> hook;
    {
        std::lock_guard lock(hookMutex());
        hook = std::exchange(halfWrittenHook(), nullptr);
    }
    auto writeAll = [fd](const char* data, size_t size) {
        while (size > 0) {
            ssize_t n = write(fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    };
    const size_t half = bytes.size() / 2;
    bool ok = writeAll(bytes.data(), half);
    if (ok && hook)
        hook();
    ok = ok && writeAll(bytes.data() + half, bytes.size() - half);
    ok = ok && fsync(fd) == 0;
    if (close(fd) != 0)
        ok = false;
    if (ok && rename(temp.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok) {
        if (error)
            *error = systemError("the draft cannot be written");
        unlink(temp.c_str());
        return false;
    }
    // The rename itself is only durable once the folder is on disk too.
    if (int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

DraftFile DraftFiles::read(const std::string& path) {
    DraftFile out;
    out.path = path;
    struct stat st {};
    std::string why;
    int fd = openRegular(path, st, &why);
    if (fd < 0) {
        out.error = "The draft cannot be opened (" + why + ").";
        return out;
    }
    if (static_cast<uint64_t>(st.st_size) > DraftCodec::kMaxBytes) {
        close(fd);
        out.error = "The draft is larger than a draft may be.";
        return out;
    }
    std::vector<unsigned char> buffer;
    // One byte more than its size: a file that grew past the limit since fstat is still caught.
    bool ok = readAt(fd, 0, buffer, static_cast<size_t>(st.st_size) + 1);
    ok = ok && buffer.size() <= DraftCodec::kMaxBytes;
    close(fd);
    if (!ok) {
        out.error = "The draft cannot be read.";
        return out;
    }
    auto decoded = DraftCodec::decode(
        std::string_view(reinterpret_cast<const char*>(buffer.data()), buffer.size()));
    out.draft = std::move(decoded.draft);
    out.error = std::move(decoded.error);
    return out;
}

std::vector<DraftFile> DraftFiles::list(const std::string& folder) {
    std::vector<DraftFile> out;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const auto& p = it->path();
        if (p.extension() != ".json" || p.filename().string().front() == '.')
            continue;
        out.push_back(read(p.string()));
    }
    std::stable_sort(out.begin(), out.end(), [](const DraftFile& a, const DraftFile& b) {
        if (a.draft && b.draft)
            return a.draft->editedAtMs > b.draft->editedAtMs;
        return a.draft.has_value() && !b.draft.has_value();
    });
    return out;
}

bool DraftFiles::remove(const std::string& path) {
    return unlink(path.c_str()) == 0;
}

void DraftFiles::setHalfWrittenHookForTesting(std::function<void()> hook) {
    std::lock_guard lock(hookMutex());
    halfWrittenHook() = std::move(hook);
}

}  // namespace vantro
