#pragma once

#include <functional>
#include <memory>
#include <string>

#include "App/AppStoreReviewPolicy.h"
#include "Core/UserDefaults.h"

class QWidget;

namespace vantro {

class AppStoreReviewDialog;

// The desktop's review controller: shows the rating prompt over a window when the policy allows.
// A rating is kept in the user defaults ("reviewRatings", newest last); when the setting
// "reviewFeedbackURL" holds an http(s) or mailto address, that address is opened after a rating.
// Main thread.
class AppStoreReviewController : public std::enable_shared_from_this<AppStoreReviewController> {
  public:
    static constexpr const char* kRatingsKey = "reviewRatings";
    static constexpr const char* kFeedbackURLKey = "reviewFeedbackURL";

    AppStoreReviewController(std::shared_ptr<UserDefaults> defaults,
                             AppStoreReviewPolicy::Clock clock, std::string feedbackURL);
    // On DEFAULTS, the system clock and the feedback address from the settings.
    static std::shared_ptr<AppStoreReviewController> withSettings(
        std::shared_ptr<UserDefaults> defaults);

    // The prompt over WINDOW, if the policy allows one now. The dialog, or null. Held by a
    // shared_ptr: a dialog outliving the controller keeps its rating to itself.
    AppStoreReviewDialog* requestReview(QWidget* window);
    AppStoreReviewPolicy& policy() { return policy_; }
    // Opens the feedback address (tests replace it to see what would be opened).
    void setOpenURL(std::function<void(const std::string&)> open) { openURL_ = std::move(open); }

  private:
    void rated(int stars);

    std::shared_ptr<UserDefaults> defaults_;
    AppStoreReviewPolicy policy_;
    std::string feedbackURL_;
    std::function<void(const std::string&)> openURL_;
};

}  // namespace vantro
