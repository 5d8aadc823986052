#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TestMedia.h"

namespace vantro::e2e {

inline std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

// The id of the first visible window whose name matches PATTERN (a regular expression), waiting
// up to SECONDS; empty when none appears.
inline std::string findWindow(const std::string& display, const std::string& pattern, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
        std::string id = trimmed(testing::commandOutput("DISPLAY=" + display +
                                                        " xdotool search --onlyvisible --name '" +
                                                        pattern + "' 2>/dev/null | head -n 1"));
        if (!id.empty())
            return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

// A window's place and size as xdotool tells them: X, Y, WIDTH, HEIGHT (and SCREEN).
inline std::map<std::string, int> windowGeometry(const std::string& display,
                                                 const std::string& window) {
    std::map<std::string, int> values;
    std::istringstream lines(testing::commandOutput(
        "DISPLAY=" + display + " xdotool getwindowgeometry --shell " + window));
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
    }
    return values;
}

// The finished movies in FOLDER (temporary files start with a dot).
inline std::vector<std::filesystem::path> moviesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        const auto extension = e.path().extension();
        if ((extension == ".mov" || extension == ".mp4") && e.path().filename().string()[0] != '.')
            found.push_back(e.path());
    }
    return found;
}

// The finished movies in FOLDER once at least one is there, polling for up to SECONDS.
inline std::vector<std::filesystem::path> waitForMovies(const std::filesystem::path& folder,
                                                        int seconds) {
    std::vector<std::filesystem::path> movies;
    for (int i = 0; i < seconds * 10 && movies.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        movies = moviesIn(folder);
    }
    return movies;
}

// What the editor runs with under the test's X server: its own settings, runtime and export
// folders, no sound server, and (in the sanitizer build) no leak check at exit, where what it
// "leaks" belongs to D-Bus and unloaded Qt plugins; memory errors still end the program.
inline std::vector<std::string> editorEnvironment(const std::string& display,
                                                  const std::filesystem::path& config,
                                                  const std::filesystem::path& runtime,
                                                  const std::filesystem::path& exports) {
    return {"DISPLAY=" + display,
            "QT_QPA_PLATFORM=xcb",
            "XDG_CONFIG_HOME=" + config.string(),
            "XDG_DATA_HOME=" + (config.parent_path() / "data").string(),
            "XDG_RUNTIME_DIR=" + runtime.string(),
            "VANTRO_EXPORT_DIR=" + exports.string(),
            "PULSE_SERVER=none",
            "ASAN_OPTIONS=detect_leaks=0"};
}

}  // namespace vantro::e2e
