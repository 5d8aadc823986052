#include "Media/ffmpeg/FFmpegExportFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace vantro::ff {
namespace fs = std::filesystem;

namespace {

std::string randomTag() {
    std::random_device rd;
    std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd());
    static const char* hex = "0123456789abcdef";
    std::string tag;
    for (int i = 0; i < 12; ++i)
        tag += hex[gen() % 16];
    return tag;
}

}  // namespace

MediaStatus ExportFile::check(const std::string& outputPath) {
    if (outputPath.empty())
        return MediaError(MediaErrorKind::invalid, "no output file given");
    fs::path out(outputPath);
    if (!out.has_filename())
        return MediaError(MediaErrorKind::invalid, "the output " + outputPath + " names no file");
    std::error_code ec;
    fs::path folder = out.parent_path().empty() ? fs::path(".") : out.parent_path();
    if (!fs::is_directory(folder, ec))
        return MediaError(MediaErrorKind::io,
                          "the output folder " + folder.string() + " does not exist");
    if (fs::exists(fs::symlink_status(out, ec)))
        return MediaError(MediaErrorKind::io, "a file already exists at " + outputPath);
    return {};
}

ExportFile::ExportFile(std::string outputPath) : output_(std::move(outputPath)) {
    fs::path out(output_);
    std::string name = ".";
    name.append(out.stem().string())
        .append(".partial-")
        .append(randomTag())
        .append(out.extension().string());
    temporary_ = (out.parent_path() / name).string();
}

ExportFile::~ExportFile() {
    if (!published_) {
        std::error_code ec;
        fs::remove(temporary_, ec);
    }
}

MediaStatus ExportFile::publish() {
    // A hard link fails when the name is taken, so nothing already there is ever replaced.
    if (::link(temporary_.c_str(), output_.c_str()) == 0) {
        ::unlink(temporary_.c_str());
        published_ = true;
        return {};
    }
    int err = errno;
    if (err == EEXIST)
        return MediaError(MediaErrorKind::io, "a file already exists at " + output_);
    if (err != EPERM && err != ENOTSUP && err != EOPNOTSUPP)
        return MediaError(MediaErrorKind::io,
                          "cannot move the movie to " + output_ + ": " + std::strerror(err));
    // File systems without hard links: rename after checking the name is still free.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(output_, ec)))
        return MediaError(MediaErrorKind::io, "a file already exists at " + output_);
    fs::rename(temporary_, output_, ec);
    if (ec)
        return MediaError(MediaErrorKind::io,
                          "cannot move the movie to " + output_ + ": " + ec.message());
    published_ = true;
    return {};
}

}  // namespace vantro::ff
