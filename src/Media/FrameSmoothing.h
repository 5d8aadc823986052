#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vantro {

// How slowed stretches show the instants between two source frames: the earlier frame again
// (off), a cross-fade of the two by position (blend), or both warped along the motion between
// them (motion).
enum class FrameSmoothing { off, blend, motion };

struct FrameSmoothingName {
    FrameSmoothing smoothing;
    std::string_view name;   // on the command line and in the settings
    std::string_view title;  // on the settings page
};

inline constexpr std::array<FrameSmoothingName, 3> kFrameSmoothingNames{{
    {FrameSmoothing::off, "off", "Off"},
    {FrameSmoothing::blend, "blend", "Blend"},
    {FrameSmoothing::motion, "motion", "Motion"},
}};
static_assert(kFrameSmoothingNames.size() == static_cast<size_t>(FrameSmoothing::motion) + 1);

// What a new session uses until the user picks another.
inline constexpr FrameSmoothing kDefaultFrameSmoothing = FrameSmoothing::motion;

constexpr std::string_view nameOf(FrameSmoothing smoothing) {
    for (const auto& row : kFrameSmoothingNames)
        if (row.smoothing == smoothing)
            return row.name;
    return "off";
}

// Case-sensitive; nothing for an unknown name.
constexpr std::optional<FrameSmoothing> frameSmoothingNamed(std::string_view name) {
    for (const auto& row : kFrameSmoothingNames)
        if (row.name == name)
            return row.smoothing;
    return std::nullopt;
}

}  // namespace vantro
