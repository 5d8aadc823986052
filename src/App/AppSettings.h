#pragma once

#include <optional>
#include <string>

#include "Media/FrameSmoothing.h"

namespace vantro {

class UserDefaults;

// The desktop settings kept beside the user defaults: the simulated screen and the window scale
// (both read at start), the music pack's source, and how slowed stretches are smoothed (read
// when the editing session is built).
class AppSettings {
  public:
    static constexpr const char* kScreenSizeKey = "screenSize";              // ["390x844"]
    static constexpr const char* kWindowScaleKey = "windowScale";            // [1.5]
    static constexpr const char* kSmoothSlowMotionKey = "smoothSlowMotion";  // ["motion"]

    static std::optional<std::pair<double, double>> screenSize(const UserDefaults& defaults);
    static void setScreenSize(UserDefaults& defaults, double width, double height);
    static std::optional<double> windowScale(const UserDefaults& defaults);
    static void setWindowScale(UserDefaults& defaults, double scale);
    // The default (motion) when unset or unknown.
    static FrameSmoothing smoothSlowMotion(const UserDefaults& defaults);
    static void setSmoothSlowMotion(UserDefaults& defaults, FrameSmoothing smoothing);
    // The music pack address (empty: the pack installed with the application).
    static std::string musicSource();
    static void setMusicSource(const std::string& source);
};

}  // namespace vantro
