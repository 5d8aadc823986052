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
    // "390x844" (or "390×844") into points; nothing unless both are positive.
    static bool parseScreenSize(const std::string& text, double* width, double* height);
};

}  // namespace vantro
