/*
 * Keeps each key in at most one of two maps, so the last setter decides its type: after setBool an
 * array lookup finds nothing, and after setArray a bool lookup gives false. Every method holds the
 * same mutex throughout.
 */
#include "Music/MemoryUserDefaults.h"

namespace vantro {

bool MemoryUserDefaults::boolForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = bools_.find(key);
    return it != bools_.end() && it->second;
}

void MemoryUserDefaults::setBool(const std::string& key, bool value) {
    std::lock_guard lock(mutex_);
    arrays_.erase(key);
    bools_[key] = value;
}

std::optional<std::vector<DefaultsValue>> MemoryUserDefaults::arrayForKey(
    const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = arrays_.find(key);
    if (it == arrays_.end())
        return std::nullopt;
    // Returns a copy, so the caller can use it after the lock is gone.
    return it->second;
}

void MemoryUserDefaults::setArray(const std::string& key, const std::vector<DefaultsValue>& value) {
    std::lock_guard lock(mutex_);
    bools_.erase(key);
    arrays_[key] = value;
    // Counts every call, even one that stores an equal list.
    ++arrayWrites_;
}

void MemoryUserDefaults::removeKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    bools_.erase(key);
    arrays_.erase(key);
}

int MemoryUserDefaults::arrayWrites() const {
    std::lock_guard lock(mutex_);
    return arrayWrites_;
}

}  // namespace vantro
