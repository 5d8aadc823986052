/*
 * Works out which file an output argument really names and whether it may be written, without
 * creating or changing anything. It walks symbolic links one at a time, judges what stands at the
 * end, and for a path with nothing there checks that its folder exists.
 */
#include "Cli/OutputPath.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace vantro {
namespace fs = std::filesystem;

namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit on nested links

const char* kindOf(mode_t mode) {
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

}  // namespace

// The error pointer is written without a check on each refusal, so it must not be null; on success
// it is left alone.
std::optional<OutputPath> OutputPath::resolve(const std::string& given, bool overwrite,
                                              std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<OutputPath> {
        *error = "-o: " + why;
        return std::nullopt;
    };
    fs::path path(given);
    for (int links = 0;; ++links) {
        struct stat st {};
        // lstat describes a link itself rather than its target, which is what lets the loop count
        // and follow each link.
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return fail(given + ": " + std::strerror(errno));
            break;  // nothing there yet (perhaps the target of a dangling link): it is created
        }
        if (S_ISLNK(st.st_mode)) {
            // Links are counted from 0, so 40 are followed and a 41st is refused; this also ends a
            // cycle of links.
            if (links == kMaxLinks)
                return fail(given + ": too many levels of symbolic links");
            std::error_code ec;
            fs::path next = fs::read_symlink(path, ec);
            if (ec)
                return fail(given + ": " + ec.message());
            // A relative target counts from the link's own folder: out/a.mp4 pointing to b.mp4
            // becomes out/b.mp4.
            path = next.is_absolute() ? next : path.parent_path() / next;
            continue;
        }
        // The kind is checked before the overwrite permission, so allowing replacement never lets
        // a folder or device through.
        if (S_ISDIR(st.st_mode))
            return fail(given + " is a folder");
        if (!S_ISREG(st.st_mode))
            return fail(given + " is " + kindOf(st.st_mode) +
                        "; the movie is only written to a regular file");
        if (!overwrite)
            return fail(given + " already exists (use -y to replace it)");
        return OutputPath{path.string(), true};
    }
    // A bare name such as movie.mp4 has no parent part, so the current folder is checked. A
    // missing parent folder also ends the loop with ENOENT and is caught here.
    fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return fail("the folder " + folder.string() + " does not exist");
    return OutputPath{path.string(), false};
}

}  // namespace vantro
