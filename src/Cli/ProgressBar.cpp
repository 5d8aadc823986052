#include "Cli/ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace vantro {

ProgressBar::ProgressBar(std::FILE* stream, bool enabled, const char* label)
    : stream_(stream), enabled_(enabled && isatty(fileno(stream))), label_(label) {}

ProgressBar::~ProgressBar() {
    finish();
}

std::string ProgressBar::timeLeftText(std::optional<double> secondsLeft) {
    if (!secondsLeft)
        return {};
    const long s = std::lround(std::max(0.0, *secondsLeft));
    char text[48];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld left", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld left", s / 60, s % 60);
    return text;
}

void ProgressBar::update(double fraction, std::optional<double> secondsLeft) {
    if (!enabled_)
        return;
    int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100.0);
    const long left = secondsLeft ? std::lround(std::max(0.0, *secondsLeft)) : -1;
    if (percent == lastPercent_ && left == lastSecondsLeft_)
        return;
    lastPercent_ = percent;
    lastSecondsLeft_ = left;
    constexpr int kWidth = 40;
    int filled = percent * kWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '.');
    // Padded, so a shorter time left leaves no characters of a longer one behind.
    std::fprintf(stream_, "\r%s [%s] %3d%%  %-16s", label_, bar.c_str(), percent,
                 timeLeftText(secondsLeft).c_str());
    std::fflush(stream_);
    drawn_ = true;
}

// Ends the line only if a bar was drawn since the last call, so the destructor adds no second
// newline after an explicit finish.
void ProgressBar::finish() {
    if (drawn_)
        std::fputc('\n', stream_);
    drawn_ = false;
}

}  // namespace vantro
