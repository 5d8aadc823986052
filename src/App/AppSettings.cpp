#include "App/AppSettings.h"

#include <cmath>
#include <cstdio>

#include "App/AppOptions.h"
#include "Core/UserDefaults.h"
#include "Platform/OnDemandResources.h"
#include "Platform/SettingsUserDefaults.h"

namespace vantro {

std::optional<std::pair<double, double>> AppSettings::screenSize(const UserDefaults& defaults) {
    auto value = defaults.arrayForKey(kScreenSizeKey);
    if (!value || value->empty())
        return std::nullopt;
    auto* text = std::get_if<std::string>(&value->front());
    double w = 0, h = 0;
    if (!text || !AppOptions::parseScreenSize(*text, &w, &h))
        return std::nullopt;
    return std::make_pair(w, h);
}

void AppSettings::setScreenSize(UserDefaults& defaults, double width, double height) {
    char text[64];
    // %g drops trailing zeros and keeps six significant digits: 390 and 844.5 become "390x844.5",
    // which parseScreenSize() reads back.
    std::snprintf(text, sizeof text, "%gx%g", width, height);
    defaults.setArray(kScreenSizeKey, {DefaultsValue(std::string(text))});
}

std::optional<double> AppSettings::windowScale(const UserDefaults& defaults) {
    auto value = defaults.arrayForKey(kWindowScaleKey);
    if (!value || value->empty())
        return std::nullopt;
    double scale = 0;
    if (auto* d = std::get_if<double>(&value->front()))
        scale = *d;
    else if (auto* i = std::get_if<long long>(&value->front()))
        scale = static_cast<double>(*i);
    return AppOptions::clampScale(scale);
}

void AppSettings::setWindowScale(UserDefaults& defaults, double scale) {
    defaults.setArray(kWindowScaleKey, {DefaultsValue(scale)});
}

FrameSmoothing AppSettings::smoothSlowMotion(const UserDefaults& defaults) {
    auto value = defaults.arrayForKey(kSmoothSlowMotionKey);
    const std::string* name =
        value && !value->empty() ? std::get_if<std::string>(&value->front()) : nullptr;
    auto smoothing = name ? frameSmoothingNamed(*name) : std::nullopt;
    return smoothing.value_or(kDefaultFrameSmoothing);
}

void AppSettings::setSmoothSlowMotion(UserDefaults& defaults, FrameSmoothing smoothing) {
    defaults.setArray(kSmoothSlowMotionKey, {DefaultsValue(std::string(nameOf(smoothing)))});
}

std::string AppSettings::musicSource() {
    return SettingsUserDefaults::current()->stringForKey(OnDemandResources::kSourceKey);
}

void AppSettings::setMusicSource(const std::string& source) {
    SettingsUserDefaults::current()->setString(OnDemandResources::kSourceKey, source);
}

}  // namespace vantro
