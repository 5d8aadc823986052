/*
 * Decides on a prompt from the list of past prompt times in the user defaults. takePrompt() asks
 * mayPrompt(), which counts what recentPrompts() finds, and records the new time on success.
 */
#include "App/AppStoreReviewPolicy.h"

#include <algorithm>

namespace vantro {
namespace {

long long secondsOf(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

}  // namespace

AppStoreReviewPolicy::AppStoreReviewPolicy(std::shared_ptr<UserDefaults> defaults, Clock clock)
    : defaults_(std::move(defaults)), clock_(std::move(clock)) {}

std::vector<long long> AppStoreReviewPolicy::recentPrompts() const {
    const long long now = secondsOf(clock_());
    const long long yearAgo = now - std::chrono::duration_cast<std::chrono::seconds>(kYear).count();
    std::vector<long long> dates;
    if (auto stored = defaults_->arrayForKey(kPromptDatesKey)) {
        for (const DefaultsValue& value : *stored) {
            // Anything else in the list (edited by hand) is ignored.
            if (const auto* seconds = std::get_if<long long>(&value)) {
                // A prompt exactly 365 days old is already out; a time in the future, as after the
                // clock is set back, is ignored.
                if (*seconds > yearAgo && *seconds <= now)
                    dates.push_back(*seconds);
            }
        }
    }
    std::sort(dates.begin(), dates.end());
    return dates;
}

bool AppStoreReviewPolicy::mayPrompt() const {
    const auto dates = recentPrompts();
    if (static_cast<int>(dates.size()) >= kMaxPromptsPerYear)
        return false;
    const long long weekAgo =
        secondsOf(clock_()) - std::chrono::duration_cast<std::chrono::seconds>(kWeek).count();
    // The list is sorted, so back() is the newest. After prompts on days 0, 7 and 14, the next is
    // allowed on day 365, when day 0 drops out.
    return dates.empty() || dates.back() <= weekAgo;
}

bool AppStoreReviewPolicy::takePrompt() {
    if (!mayPrompt())
        return false;
    // Rewriting only the recent times drops expired ones and values of other types, so the stored
    // list does not grow over the years.
    std::vector<DefaultsValue> stored;
    for (long long seconds : recentPrompts())
        stored.emplace_back(seconds);
    stored.emplace_back(secondsOf(clock_()));
    defaults_->setArray(kPromptDatesKey, stored);
    return true;
}

}  // namespace vantro
