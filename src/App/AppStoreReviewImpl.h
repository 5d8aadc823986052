#pragma once

#include <QWidget>

#include <memory>

#include "App/AppStoreReviewController.h"
#include "Core/MainQueue.h"
#include "Core/PhotoLibrary.h"

namespace vantro {

// The review request after a save: on the main queue it takes the application's first window
// (none: nothing happens) and 3.0 s later asks the review controller for a prompt over it.
class AppStoreReviewImpl final : public AppStoreReview {
  public:
    static constexpr double kDelaySeconds = 3.0;

    // On the process's main queue.
    explicit AppStoreReviewImpl(std::shared_ptr<AppStoreReviewController> controller);
    // On QUEUE, which outlives this object and its requests (tests).
    AppStoreReviewImpl(MainQueue& queue, std::shared_ptr<AppStoreReviewController> controller);
    // On the process's main queue, with the prompts and ratings kept in DEFAULTS.
    static std::shared_ptr<AppStoreReviewImpl> make(std::shared_ptr<UserDefaults> defaults);

    void requestReview() override;

    // The application's first visible top-level window that is not a dialog; null if none.
    static QWidget* firstWindow();

  private:
    MainQueue* queue_;  // null: the process's main queue at the time of each call
    std::shared_ptr<AppStoreReviewController> controller_;
};

}  // namespace vantro
