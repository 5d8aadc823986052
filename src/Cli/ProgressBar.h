#pragma once

#include <cstdio>

namespace vantro {

// A one-line progress bar on a terminal; draws nothing when the stream is not a terminal.
class ProgressBar {
  public:
    // `label` starts the line ("Saving", "Downloading").
    ProgressBar(std::FILE* stream, bool enabled, const char* label = "Saving");
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(double fraction);
    // Ends the line the bar is on.
    void finish();

  private:
    std::FILE* stream_;
    bool enabled_;
    const char* label_;
    bool drawn_ = false;
    int lastPercent_ = -1;
};

}  // namespace vantro
