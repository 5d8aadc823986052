#include "App/AppStoreReviewController.h"

#include <QDesktopServices>
#include <QUrl>

#include "App/AppStoreReviewDialog.h"
#include "App/TextSettings.h"
#include "Core/Console.h"
#include "Flows/Common/DesktopWindow.h"

namespace vantro {
namespace {

// Only addresses that open a browser or a mail program; anything else in the setting is
// refused rather than handed to the desktop.
bool isFeedbackAddress(const QUrl& url) {
    return url.isValid() &&
           ((url.scheme() == "https" || url.scheme() == "http") ? !url.host().isEmpty()
                                                                : url.scheme() == "mailto");
}

}  // namespace

AppStoreReviewController::AppStoreReviewController(std::shared_ptr<UserDefaults> defaults,
                                                   AppStoreReviewPolicy::Clock clock,
                                                   std::string feedbackURL)
    : defaults_(defaults),
      policy_(defaults, std::move(clock)),
      feedbackURL_(std::move(feedbackURL)),
      openURL_([](const std::string& url) {
          QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
      }) {}

std::shared_ptr<AppStoreReviewController> AppStoreReviewController::withSettings(
    std::shared_ptr<UserDefaults> defaults) {
    // Must be made as a shared_ptr, since requestReview() calls weak_from_this(). The feedback
    // address is read once, here.
    return std::make_shared<AppStoreReviewController>(
        std::move(defaults), [] { return std::chrono::system_clock::now(); },
        TextSettings::stringValue(kFeedbackURLKey));
}

AppStoreReviewDialog* AppStoreReviewController::requestReview(QWidget* window) {
    if (!window || !policy_.takePrompt())
        return nullptr;
    auto* dialog = new AppStoreReviewDialog(window);
    std::weak_ptr<AppStoreReviewController> weakSelf = weak_from_this();
    QObject::connect(dialog, &AppStoreReviewDialog::rated, dialog, [weakSelf](int stars) {
        if (auto self = weakSelf.lock())
            self->rated(stars);
    });
    return dialog;
}

// The rating is appended before the address is examined, so it is kept even when nothing is
// opened: with 5 and 3 stored, a new 4 gives 5, 3, 4.
void AppStoreReviewController::rated(int stars) {
    std::vector<DefaultsValue> ratings =
        defaults_->arrayForKey(kRatingsKey).value_or(std::vector<DefaultsValue>{});
    ratings.emplace_back(static_cast<long long>(stars));
    defaults_->setArray(kRatingsKey, ratings);
    if (feedbackURL_.empty())
        return;
    // StrictMode makes a malformed address invalid instead of repairing it.
    const QUrl url(QString::fromStdString(feedbackURL_), QUrl::StrictMode);
    if (!isFeedbackAddress(url)) {
        consoleLog("The feedback address \"" + feedbackURL_ +
                   "\" is not an http(s) or mailto "
                   "address; not opened");
        return;
    }
    openURL_(url.toString().toStdString());
}

}  // namespace vantro
