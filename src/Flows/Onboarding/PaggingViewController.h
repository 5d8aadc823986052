#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "Core/Lifetime.h"
#include "Flows/Onboarding/PaggingViewControllerModel.h"

class QPropertyAnimation;

namespace vantro {

class PageControlView;
class PageView;
class ProgressView;

// The onboarding pager: three full-screen pages that change only with the button, sliding in
// from the right; the progress bars at the top, the button at the bottom. Leaving the last page
// dismisses the pager (it slides down and is deleted). Main thread.
class PaggingViewController final : public QWidget {
    Q_OBJECT
  public:
    // Presents the terms page over the pager (given by the application, which owns that page).
    using WebControllerPresenter = std::function<void(QWidget* presenter)>;

    static constexpr int kSlideDurationMs = 300;
    static constexpr int kDismissDurationMs = 300;

    explicit PaggingViewController(std::shared_ptr<PaggingViewControllerModel> viewModel,
                                   QWidget* parent = nullptr);
    ~PaggingViewController() override;

    PaggingViewControllerModel& viewModel() const { return *viewModel_; }
    const std::vector<PageView*>& pageViewControllers() const { return pageViewControllers_; }
    PageView* currentPage() const { return current_; }
    PageControlView* pageControlView() const { return pageControlView_; }
    ProgressView* progressView() const { return progressView_; }

    void setWebControllerPresenter(WebControllerPresenter presenter);

  signals:
    // The dismissal finished; the pager deletes itself right after.
    void dismissed();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void viewDidLoad();
    void showPage(int index, bool animated);
    void dismiss();

    std::shared_ptr<PaggingViewControllerModel> viewModel_;
    std::vector<PageView*> pageViewControllers_;
    QWidget* pageHost_ = nullptr;
    PageView* current_ = nullptr;
    QPointer<QPropertyAnimation> slideIn_;
    QPointer<QPropertyAnimation> slideOut_;
    PageControlView* pageControlView_ = nullptr;
    ProgressView* progressView_ = nullptr;
    WebControllerPresenter webControllerPresenter_;
    bool dismissing_ = false;
    Lifetime lifetime_;
};

}  // namespace vantro
