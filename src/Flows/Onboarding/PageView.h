#pragma once

#include <QWidget>

#include "Core/Lifetime.h"
#include "Flows/Onboarding/PageType.h"

namespace vantro {

class LoopedVideoPlayerView;
class OnboardingView;
class PaggingViewControllerModel;

// One onboarding page: its looping video filling the page, the texts over it. White behind a
// page without video. Only the model's current page plays.
class PageView final : public QWidget {
    Q_OBJECT
  public:
    PageView(PageType pageType, PaggingViewControllerModel& viewModel,
             LoopedVideoPlayerView* playerView, QWidget* parent = nullptr);
    ~PageView() override;

    PageType pageType() const { return pageType_; }
    PaggingViewControllerModel& viewModel() const { return viewModel_; }
    LoopedVideoPlayerView* playerView() const { return playerView_; }
    OnboardingView* onboardingView() const { return onboardingView_; }
    void setOnboardingView(OnboardingView* view);

    // Plays while the model's current page is this one, paused otherwise.
    void observeCurrentPage();

  private:
    PageType pageType_;
    PaggingViewControllerModel& viewModel_;
    LoopedVideoPlayerView* playerView_;
    OnboardingView* onboardingView_ = nullptr;
    Lifetime lifetime_;
};

}  // namespace vantro
