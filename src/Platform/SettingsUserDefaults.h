#pragma once

#include <memory>

#include "Core/UserDefaults.h"

class QSettings;

namespace vantro {

// User defaults on QSettings in the standard XDG config location ($XDG_CONFIG_HOME/Vantro).
class SettingsUserDefaults final : public UserDefaults {
  public:
    SettingsUserDefaults();
    // A settings file at an explicit path (tests).
    explicit SettingsUserDefaults(const std::string& filePath);
    ~SettingsUserDefaults() override;

    bool boolForKey(const std::string& key) const override;
    void setBool(const std::string& key, bool value) override;
    std::optional<std::vector<DefaultsValue>> arrayForKey(const std::string& key) const override;
    void setArray(const std::string& key, const std::vector<DefaultsValue>& value) override;
    void removeKey(const std::string& key) override;

    // The application's standard defaults (created on first use).
    static std::shared_ptr<UserDefaults> standard();

  private:
    std::unique_ptr<QSettings> settings_;
};

}  // namespace vantro
