#include "Media/ffmpeg/FFmpegExportFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "Core/PublishFile.h"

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
        // The error_code overload does not throw, and a file that was never created is no error.
        fs::remove(temporary_, ec);
    }
}

MediaStatus ExportFile::publish() {
    // Never replaces what is already there, also on file systems without hard links.
    const auto published = PublishFile::publish(temporary_, output_);
    if (published.outcome == PublishFile::Outcome::taken)
        return MediaError(MediaErrorKind::io, "a file already exists at " + output_);
    if (!published.ok())
        return MediaError(MediaErrorKind::io,
                          "cannot move the movie to " + output_ + ": " + published.error);
    published_ = true;
    return {};
}

}  // namespace vantro::ff
