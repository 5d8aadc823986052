#pragma once

#include <chrono>
#include <filesystem>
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

// The finished movies in FOLDER (temporary files start with a dot).
inline std::vector<std::filesystem::path> moviesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        if (e.path().extension() == ".mov" && e.path().filename().string()[0] != '.')
            found.push_back(e.path());
    }
    return found;
}

}  // namespace vantro::e2e
