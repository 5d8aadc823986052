#pragma once

#include <map>
#include <mutex>

#include "Core/UserDefaults.h"

namespace vantro {

// User defaults kept in memory only: the stand-in before the platform's are installed, and for
// tests.
class MemoryUserDefaults final : public UserDefaults {
  public:
    bool boolForKey(const std::string& key) const override;
    void setBool(const std::string& key, bool value) override;
    std::optional<std::vector<DefaultsValue>> arrayForKey(const std::string& key) const override;
    void setArray(const std::string& key, const std::vector<DefaultsValue>& value) override;
    void removeKey(const std::string& key) override;

    // How many times setArray ran (tests check that a list is not rewritten).
    int arrayWrites() const;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, bool> bools_;
    std::map<std::string, std::vector<DefaultsValue>> arrays_;
    int arrayWrites_ = 0;
};

}  // namespace vantro
