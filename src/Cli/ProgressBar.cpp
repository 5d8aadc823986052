/*
 * Draws a one-line text progress bar that rewrites itself in place, and stays silent when disabled
 * or when the stream is not a terminal, so redirected output holds no control characters.
 */
#include "Cli/ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <string>

namespace vantro {

ProgressBar::ProgressBar(std::FILE* stream, bool enabled, const char* label)
    : stream_(stream), enabled_(enabled && isatty(fileno(stream))), label_(label) {}

ProgressBar::~ProgressBar() {
    finish();
}

void ProgressBar::update(double fraction) {
    if (!enabled_)
        return;
    // Out-of-range fractions are clamped and the rest is cut down: 0.557 gives 55 percent, hence
    // 22 filled cells and 18 dots.
    int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100.0);
    if (percent == lastPercent_)
        return;
    lastPercent_ = percent;
    constexpr int kWidth = 40;
    int filled = percent * kWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '.');
    std::fprintf(stream_, "\r%s [%s] %3d%%", label_, bar.c_str(), percent);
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
