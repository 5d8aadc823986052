#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "Core/UserDefaults.h"

namespace vantro {

// When the rating prompt may appear, as a phone's system decides it: at most three times in any
// 365 days and never twice within a week. The times it appeared are kept in the user defaults.
class AppStoreReviewPolicy {
  public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr const char* kPromptDatesKey = "reviewPromptDates";
    static constexpr int kMaxPromptsPerYear = 3;
    static constexpr std::chrono::hours kYear{24 * 365};
    static constexpr std::chrono::hours kWeek{24 * 7};

    AppStoreReviewPolicy(std::shared_ptr<UserDefaults> defaults, Clock clock);

    // True when a prompt may be shown now; it is then recorded as shown.
    bool takePrompt();
    bool mayPrompt() const;
    // The recorded prompts within the last 365 days, oldest first (seconds since the epoch).
    std::vector<long long> recentPrompts() const;

  private:
    std::shared_ptr<UserDefaults> defaults_;
    Clock clock_;
};

}  // namespace vantro
