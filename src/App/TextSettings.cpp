#include "App/TextSettings.h"

#include "Platform/SettingsUserDefaults.h"

namespace vantro {

std::string TextSettings::standardFilePath() {
    return SettingsUserDefaults::standardFilePath();
}

std::string TextSettings::stringValue(const std::string& key) {
    return SettingsUserDefaults::current()->stringForKey(key);
}

std::string TextSettings::stringValue(const std::string& key, const std::string& filePath) {
    return SettingsUserDefaults(filePath).stringForKey(key);
}

}  // namespace vantro
