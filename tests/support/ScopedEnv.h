#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace vantro::testing {

// Sets an environment variable (removes it, given no value) for the scope and puts back what was
// there when the scope ends, however it ends: a failed ASSERT leaves the test early, and the next
// test of the same process must not inherit the folder of this one.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str()))
            old_ = old;
        if (value)
            setenv(name_.c_str(), value->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace vantro::testing
