/*
 * Stacks a page's texts over its video and ties playback to the model. The constructor lays out
 * the player view, setOnboardingView() puts the texts on top, and observeCurrentPage() then plays
 * or pauses the video as the model's current page changes. Until observeCurrentPage() is called,
 * the page itself starts nothing.
 */
#include "Flows/Onboarding/PageView.h"

#include "Flows/Common/AnchorLayout.h"
#include "Flows/Onboarding/LoopedVideoPlayerView.h"
#include "Flows/Onboarding/OnboardingView.h"
#include "Flows/Onboarding/PaggingViewControllerModel.h"

namespace vantro {

PageView::PageView(PageType pageType, PaggingViewControllerModel& viewModel,
                   LoopedVideoPlayerView* playerView, QWidget* parent)
    : QWidget(parent), pageType_(pageType), viewModel_(viewModel), playerView_(playerView) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    auto* layout = new AnchorLayout(this);
    layout->addWidget(playerView_, Anchors::pinAll());
}

PageView::~PageView() {
    // The body runs before the QWidget base deletes child widgets, so playback ends while the
    // player view still exists.
    playerView_->stop();
}

void PageView::setOnboardingView(OnboardingView* view) {
    onboardingView_ = view;
    // The cast relies on the constructor having installed an AnchorLayout as this widget's layout.
    static_cast<AnchorLayout*>(layout())->addWidget(view, Anchors::pinAll());
}

void PageView::observeCurrentPage() {
    viewModel_.currentPageType().bind(lifetime_, true, {kInitial, kNew},
                                      [this](const PageType& current, ObservableOptions) {
                                          const auto& player = playerView_->queuePlayer();
                                          // A page may have no player, for example when it has no
                                          // video; there is nothing to play or pause then.
                                          if (!player)
                                              return;
                                          if (current == pageType_) {
                                              player->play();
                                          } else {
                                              player->pause();
                                          }
                                      });
}

}  // namespace vantro
