#pragma once

#include <filesystem>
#include <string>

#include "Platform/SettingsUserDefaults.h"

namespace vantro::e2e {

// Points of the 390 × 844 editor (the window is drawn at one pixel a point under the tests' Xvfb).
constexpr int kPlayX = 26, kPlayY = 524;             // the timeline's play/pause button
constexpr int kDialX = 195, kDialY = 684;            // the dial's centre: the apply button
constexpr int kSlowX = 121, kSlowY = 728;            // past the dial's left end: 0.3×
constexpr int kEffectTabX = 195, kEffectTabY = 791;  // the Effect tab
constexpr int kSaveX = 354, kSaveY = 59;             // the navigation bar's save button

// The settings of a later launch that may save: the library folder LIBRARY with add-only access
// granted, the help and the onboarding already seen. Written into CONFIG/Vantro/Vantro.conf.
inline void writeLaterLaunchSettings(const std::filesystem::path& config,
                                     const std::filesystem::path& library) {
    std::filesystem::create_directories(config / "Vantro");
    SettingsUserDefaults defaults((config / "Vantro" / "Vantro.conf").string());
    defaults.setArray("photoLibraryFolder", {DefaultsValue(library.string())});
    defaults.setArray("photoLibraryAddOnlyStatus", {DefaultsValue(std::string("authorized"))});
    defaults.setBool("wasShowedHelpView", true);
    defaults.setBool("wasShowedOnboardingKey", true);
}

}  // namespace vantro::e2e
