#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vantro {

// The editor's command line: vantro [--screen WxH] [--scale S] [--open FILE | FILE]
// [--tour DIR] [--help].
struct AppOptions {
    std::optional<double> screenWidth, screenHeight;  // points
    std::optional<double> scale;
    std::optional<std::string> openFile;
    std::optional<std::string> tourFolder;
    bool help = false;

    // Nothing, with ERROR set, when the arguments do not make sense.
    static std::optional<AppOptions> parse(const std::vector<std::string>& args,
                                           std::string* error);
    static std::string usage();
    // The ranges every screen side and scale is clamped to, from the command line or the
    // settings: beyond them the layout tables and the painting stop working.
    static constexpr double kMinScreenSide = 240, kMaxScreenSide = 2000;
    static constexpr double kMinScale = 0.5, kMaxScale = 4;

    // "390x844" (or "390×844") into points, each side clamped to its range; false unless both
    // are positive numbers.
    static bool parseScreenSize(const std::string& text, double* width, double* height);
    // A positive scale clamped to its range; nothing for anything else.
    static std::optional<double> clampScale(double scale);
};

}  // namespace vantro
