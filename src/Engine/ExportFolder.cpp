#include "Engine/ExportFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>

#include "Core/Console.h"

namespace vantro {
namespace fs = std::filesystem;

namespace {

// Checks only the first 36 characters, so an extension may follow. Dashes belong at 8, 13, 18 and
// 23; hex digits may be in either case.
bool startsWithUUID(const std::string& name) {
    if (name.size() < 36)
        return false;
    for (size_t i = 0; i < 36; ++i) {
        char c = name[i];
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// An unfinished export: "." + UUID + ".partial-…".
bool isUnfinishedExport(const std::string& name) {
    return name.size() > 37 && name[0] == '.' && startsWithUUID(name.substr(1)) &&
           name.compare(37, 9, ".partial-") == 0;
}

}  // namespace

std::string ExportFolder::path() {
    // An empty variable counts as unset.
    const char* overridden = std::getenv("VANTRO_EXPORT_DIR");
    fs::path dir = overridden && *overridden ? fs::path(overridden)
                                             : fs::temp_directory_path() / "vantro-exports";
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir.string();
}

std::string ExportFolder::randomUUIDString() {
    // One generator per thread, so concurrent calls need no lock.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    uint64_t hi = rng(), lo = rng();
    hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
    // The top two bits become 10, so the fourth group starts with 8, 9, A or B.
    lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // RFC 4122 variant
    // 32 digits, 4 dashes and the terminating zero make 37.
    char text[37];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48),
                  static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return text;
}

std::string ExportFolder::newFileURL(const std::string& extension) {
    return (fs::path(path()) / (randomUUIDString() + "." + extension)).string();
}

int ExportFolder::removeAbandoned() {
    // Each folder's lock is held for the life of the process: it says a Vantro runs.
    static std::mutex mutex;
    static std::set<std::string> held;
    std::lock_guard lock(mutex);
    const std::string dir = path();
    if (!held.insert(dir).second)
        return 0;
    const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return 0;
    if (::flock(folder, LOCK_EX | LOCK_NB) != 0) {
        // Another Vantro runs: its exports are its own until they are a day old.
        ::flock(folder, LOCK_SH);
        return removeOlderThan(std::chrono::hours(24));
    }
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if ((startsWithUUID(name) || isUnfinishedExport(name)) && it->is_regular_file(typeError) &&
            fs::remove(it->path(), typeError))
            ++removed;
    }
    ::flock(folder, LOCK_SH);
    if (removed > 0)
        consoleLog("Removed " + std::to_string(removed) + " export file(s) left by an earlier run");
    return removed;
}

bool ExportFolder::removeExport(const std::string& file) {
    const fs::path p(file);
    std::error_code ec;
    if (!startsWithUUID(p.filename().string()) ||
        !fs::equivalent(p.parent_path(), fs::path(path()), ec))
        return false;
    return fs::remove(p, ec);
}

int ExportFolder::removeOlderThan(std::chrono::seconds age) {
    std::error_code ec;
    fs::directory_iterator it(path(), ec);
    if (ec)
        return 0;
    auto now = fs::file_time_type::clock::now();
    int removed = 0;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(ec) || !(startsWithUUID(name) || isUnfinishedExport(name)))
            continue;
        auto written = entry.last_write_time(ec);
        if (ec || now - written < age)
            continue;
        if (fs::remove(entry.path(), ec))
            ++removed;
    }
    if (removed > 0)
        consoleLog("Removed " + std::to_string(removed) + " old export file(s)");
    return removed;
}

}  // namespace vantro
