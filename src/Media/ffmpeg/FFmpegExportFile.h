#pragma once

#include <string>

#include "Media/MediaError.h"

namespace vantro::ff {

// Where an export writes before it is finished: a hidden name beside the output, in the same
// folder, so that publishing is a rename within one file system.
class ExportFile {
  public:
    // Checks that the folder of `outputPath` exists and nothing is at `outputPath` yet.
    static MediaStatus check(const std::string& outputPath);
    explicit ExportFile(std::string outputPath);
    // Removes the temporary file unless it was published.
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    const std::string& temporaryPath() const { return temporary_; }
    // Moves the finished file to the output path without replacing anything there.
    MediaStatus publish();

  private:
    std::string output_;
    std::string temporary_;
    bool published_ = false;
};

}  // namespace vantro::ff
