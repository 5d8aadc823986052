#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace vantro {

// A one-line progress bar on a terminal; draws nothing when the stream is not a terminal.
class ProgressBar {
  public:
    // `label` starts the line ("Saving", "Downloading").
    ProgressBar(std::FILE* stream, bool enabled, const char* label = "Saving");
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // With the seconds still needed when they are known ("0:42 left").
    void update(double fraction, std::optional<double> secondsLeft = std::nullopt);
    // Ends the line the bar is on.
    void finish();
    // "1:05 left", "1:02:03 left"; empty when unknown.
    static std::string timeLeftText(std::optional<double> secondsLeft);

  private:
    std::FILE* stream_;
    bool enabled_;
    const char* label_;
    bool drawn_ = false;
    int lastPercent_ = -1;
    long lastSecondsLeft_ = -1;
};

}  // namespace vantro
