#include "Platform/ResourceCache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "Core/Console.h"

namespace vantro {
namespace {

namespace fs = std::filesystem;
constexpr const char* kManifestName = ResourcePackManifest::kFileName;
// A temporary younger than this may belong to a transfer that has not locked it yet.
constexpr auto kTemporaryGrace = std::chrono::seconds(10);

}  // namespace

ResourceCache::ResourceCache(std::string folder) : folder_(std::move(folder)) {}

std::string ResourceCache::defaultFolder() {
    std::string base;
    // Only an absolute path counts; an empty or relative XDG_CACHE_HOME falls through to HOME.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.cache";
    } else {
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation).toStdString();
    }
    return base + "/vantro/music-pack";
}

std::string ResourceCache::pathOf(const ResourcePackEntry& entry) const {
    return (fs::path(folder_) / entry.file).string();
}

bool ResourceCache::has(const ResourcePackEntry& entry) const {
    std::error_code ec;
    fs::path p = pathOf(entry);
    if (!fs::is_regular_file(p, ec))
        return false;
    auto size = fs::file_size(p, ec);
    // ec catches a file that vanished after the check above.
    return !ec && static_cast<int64_t>(size) == entry.size;
}

std::optional<ResourceCache::Stamp> ResourceCache::stampOf(const ResourcePackEntry& entry) const {
    struct stat st {};
    if (::stat(pathOf(entry).c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != entry.size)
        return std::nullopt;
    return Stamp{static_cast<long long>(st.st_size),
                 static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
                 static_cast<long long>(st.st_ino), entry.sha256};
}

bool ResourceCache::isVerified(const ResourcePackEntry& entry) const {
    const auto stamp = stampOf(entry);
    std::lock_guard lock(mutex_);
    auto it = verified_.find(entry.file);
    return stamp && it != verified_.end() && it->second == *stamp;
}

void ResourceCache::remember(const ResourcePackEntry& entry) const {
    if (const auto stamp = stampOf(entry)) {
        std::lock_guard lock(mutex_);
        verified_[entry.file] = *stamp;
    }
}

bool ResourceCache::verify(const ResourcePackEntry& entry) const {
    if (isVerified(entry))
        return true;
    const auto stamp = stampOf(entry);
    if (!stamp)
        return false;
    QFile file(QString::fromStdString(pathOf(entry)));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const bool read = file.open(QIODevice::ReadOnly) && hash.addData(&file);
    file.close();
    if (read && hash.result().toHex().toStdString() == entry.sha256 && stampOf(entry) == stamp) {
        std::lock_guard lock(mutex_);
        verified_[entry.file] = *stamp;
        return true;
    }
    if (read) {
        // Not what the pack lists: damaged or changed since it was fetched.
        consoleLog("The cached " + entry.file + " does not match its checksum; fetching it again");
        std::error_code ec;
        fs::remove(pathOf(entry), ec);
    }
    return false;
}

std::optional<ResourcePackManifest> ResourceCache::storedManifest() const {
    QFile file(QString::fromStdString((fs::path(folder_) / kManifestName).string()));
    if (!file.open(QIODevice::ReadOnly) || file.size() > ResourcePackManifest::kMaxManifestBytes)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    return ResourcePackManifest::parse(bytes.toStdString());
}

bool ResourceCache::storeManifest(const std::string& bytes, const ResourcePackManifest& fresh) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (auto old = storedManifest()) {
        for (const auto& [tag, entry] : old->entries()) {
            const ResourcePackEntry* now = fresh.entry(tag);
            // A changed entry may keep its size, for instance with only a new digest, and has()
            // would then accept the old file, so it is removed.
            if (!now || !(*now == entry))
                fs::remove(pathOf(entry), ec);
        }
    } else {
        // Files without a manifest to vouch for them cannot be trusted.
        for (const auto& [tag, entry] : fresh.entries()) {
            (void)tag;
            fs::remove(pathOf(entry), ec);
        }
    }
    // QSaveFile writes elsewhere and renames on commit(), so a failed write leaves the previous
    // manifest in place.
    QSaveFile file(QString::fromStdString((fs::path(folder_) / kManifestName).string()));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void ResourceCache::sweepStaleTemporaries() const {
    std::error_code ec;
    auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() < 2 || name[0] != '.' || name.find(".part-") == std::string::npos)
            continue;
        std::error_code timeError;
        auto age = now - fs::last_write_time(it->path(), timeError);
        // A file 3 seconds old is left alone; one 15 seconds old goes on to the lock test.
        if (timeError || age < kTemporaryGrace)
            continue;
        // A live transfer holds a lock on its temporary; the lock goes with a killed process.
        int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        // O_NOFOLLOW makes a symbolic link fail to open, so links are skipped.
        if (fd < 0)
            continue;
        // Without LOCK_NB this would wait for a live transfer to finish.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(it->path().c_str());
        ::close(fd);
    }
}

}  // namespace vantro
