/*
 * Finds the resource folder and builds the paths of files in it. The folder is kept in one
 * mutex-guarded string, where empty means not searched yet: the first request fills it, and
 * setResourcesDirectory() replaces it. File lookups ask for the folder each time, so they follow a
 * later change.
 */
#include "Core/Resources.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace vantro {
namespace {

namespace fs = std::filesystem;

#ifndef VANTRO_INSTALLED_RESOURCES_DIR
#define VANTRO_INSTALLED_RESOURCES_DIR "../share/vantro"
#endif

std::mutex& resourcesMutex() {
    static std::mutex m;
    return m;
}
std::string& overridden() {
    static std::string path;
    return path;
}

// A non-empty environment variable wins and is returned without checking that the folder exists.
std::string findDefault() {
    if (const char* env = std::getenv("VANTRO_RESOURCES_DIR"); env && *env)
        return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path dir = exe.parent_path();
        // An installed program first (bin/ beside share/vantro/), then a build tree's programs
        // (build/<preset>/src/Cli/vantro-render and the like).
        for (const char* rel : {VANTRO_INSTALLED_RESOURCES_DIR, "../resources", "../../resources",
                                "../../../resources"}) {
            fs::path candidate = dir / rel;
            // A folder counts only if it holds manifest.stamp; one that merely has the right name
            // is passed over.
            if (fs::exists(candidate / "manifest.stamp", ec))
                return fs::weakly_canonical(candidate).string();
        }
    }
#ifdef VANTRO_BUILD_RESOURCES_DIR
    return VANTRO_BUILD_RESOURCES_DIR;
#else
    return "resources";
#endif
}

}  // namespace

std::string resourcesDirectory() {
    std::lock_guard lock(resourcesMutex());
    if (overridden().empty())
        overridden() = findDefault();
    return overridden();
}

void setResourcesDirectory(std::string path) {
    std::lock_guard lock(resourcesMutex());
    // Setting an empty path makes the next request search again.
    overridden() = std::move(path);
}

std::optional<std::string> resourcePath(const std::string& name, const std::string& extension) {
    // The test for two dots looks anywhere in the name, so "a..b" is refused as well as "..".
    if (name.empty() || name.find('/') != std::string::npos ||
        name.find("..") != std::string::npos) {
        return std::nullopt;
    }
    fs::path p =
        fs::path(resourcesDirectory()) / (extension.empty() ? name : name + "." + extension);
    std::error_code ec;
    if (!fs::is_regular_file(p, ec))
        return std::nullopt;
    return p.string();
}

}  // namespace vantro
