#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vantro {

// One element of a stored array; monostate stands for any other kind (null, nested values).
using DefaultsValue = std::variant<std::monostate, bool, long long, double, std::string>;

// The persisted user defaults: a few Booleans and arrays under string keys.
class UserDefaults {
  public:
    virtual ~UserDefaults() = default;
    // An absent Boolean reads false.
    virtual bool boolForKey(const std::string& key) const = 0;
    virtual void setBool(const std::string& key, bool value) = 0;
    // Absent when the key is missing or does not hold an array.
    virtual std::optional<std::vector<DefaultsValue>> arrayForKey(const std::string& key) const = 0;
    virtual void setArray(const std::string& key, const std::vector<DefaultsValue>& value) = 0;
    virtual void removeKey(const std::string& key) = 0;
};

}  // namespace vantro
