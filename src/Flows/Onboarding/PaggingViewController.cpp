#include "Flows/Onboarding/PaggingViewController.h"

#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>

#include "Core/Console.h"
#include "Flows/Common/AnchorLayout.h"
#include "Flows/Common/ScreenStack.h"
#include "Flows/Onboarding/OnboardingPaggesFactory.h"
#include "Flows/Onboarding/OnboardingSizes.h"
#include "Flows/Onboarding/PageControlView.h"
#include "Flows/Onboarding/PageView.h"
#include "Flows/Onboarding/ProgressView.h"

namespace vantro {
namespace {

constexpr double kProgressHeight = 50;

}  // namespace

PaggingViewController::PaggingViewController(std::shared_ptr<PaggingViewControllerModel> viewModel,
                                             QWidget* parent)
    : QWidget(parent), viewModel_(std::move(viewModel)) {
    markPresentedScreen(this);
    pageViewControllers_ = OnboardingPaggesFactory().makePages(*viewModel_);
    viewDidLoad();
}

PaggingViewController::~PaggingViewController() {
    // The pages bind to the model: they go before it does.
    for (PageView* page : pageViewControllers_)
        delete page;
    pageViewControllers_.clear();
}

void PaggingViewController::setWebControllerPresenter(WebControllerPresenter presenter) {
    webControllerPresenter_ = std::move(presenter);
}

void PaggingViewController::viewDidLoad() {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    // The host is created before the button bar and the progress bars, so pages that are raised
    // inside it still stay below both.
    pageHost_ = new QWidget(this);
    for (PageView* page : pageViewControllers_) {
        page->setParent(pageHost_);
        page->hide();
    }
    // There is no previous page yet, so this shows page 0 at once in spite of the animated flag.
    showPage(0, true);

    const OnboardingSizes sizes = OnboardingSizes::current();
    auto* layout = new AnchorLayout(this);
    layout->addWidget(pageHost_, Anchors::pinAll());
    pageControlView_ = new PageControlView(*viewModel_);
    layout->addWidget(pageControlView_, Anchors()
                                            .withLeft(0)
                                            .withRight(0)
                                            .withHeight(sizes.buttonHeight)
                                            .withBottom(sizes.buttonBarBottom));
    progressView_ = new ProgressView(*viewModel_);
    layout->addWidget(progressView_,
                      Anchors().withLeft(0).withRight(0).withTop(0).withHeight(kProgressHeight));

    // An initial delivery of index 0 finds page 0 already current and returns early from
    // showPage(), so nothing slides at start.
    viewModel_->pageIndex().bind(
        lifetime_, true, {kInitial, kNew},
        [this](const int& index, ObservableOptions) { showPage(index, true); });
    viewModel_->isNeedCloseController().bind(lifetime_, true, {kInitial, kNew},
                                             [this](const bool& close, ObservableOptions) {
                                                 if (close)
                                                     dismiss();
                                             });
    viewModel_->isNeedOpenWebController().bind(lifetime_, true, {kInitial, kNew},
                                               [this](const bool& open, ObservableOptions) {
                                                   if (!open)
                                                       return;
                                                   // The presenter is optional; without one the request
                                                   // is only logged.
                                                   if (webControllerPresenter_) {
                                                       webControllerPresenter_(this);
                                                   } else {
                                                       consoleLog("No terms page to present");
                                                   }
                                               });
}

// Makes the page at the index current and, if the pager is visible, slides it in while the old one
// leaves. An index out of range or that of the current page changes nothing.
void PaggingViewController::showPage(int index, bool animated) {
    if (index < 0 || index >= static_cast<int>(pageViewControllers_.size()))
        return;
    PageView* next = pageViewControllers_[static_cast<size_t>(index)];
    if (next == current_)
        return;
    PageView* previous = current_;
    // Updated before the animations start, because the finished handler below compares against it.
    current_ = next;
    const QRect frame = pageHost_->rect();
    // A slide still running ends where it was going.
    for (auto* running : {slideIn_.data(), slideOut_.data()}) {
        // Stopping early leaves a page part way and does not emit finished, so the code below has
        // to place and hide pages itself.
        if (running)
            running->stop();
    }
    for (PageView* page : pageViewControllers_) {
        // Hides a page left over from an interrupted slide. Going from page 0 to 1 and on to 2
        // before the first slide ends hides page 0 here.
        if (page != next && page != previous)
            page->hide();
    }
    next->setGeometry(frame);
    next->show();
    next->raise();
    // Without an old page, or while the pager is not on screen, the change is immediate and the
    // new page stays at the frame set above.
    if (!previous || !animated || !isVisible()) {
        if (previous)
            previous->hide();
        return;
    }
    previous->setGeometry(frame);
    slideIn_ = new QPropertyAnimation(next, "pos", this);
    slideIn_->setDuration(kSlideDurationMs);
    // Both pages travel one full width in the same time and on the same curve, so their edges stay
    // together. At a width of 390 the new page goes from x 390 to 0 and the old one from 0 to
    // -390.
    slideIn_->setStartValue(QPoint(frame.width(), 0));
    slideIn_->setEndValue(QPoint(0, 0));
    slideIn_->setEasingCurve(QEasingCurve::OutCubic);
    slideOut_ = new QPropertyAnimation(previous, "pos", this);
    slideOut_->setDuration(kSlideDurationMs);
    slideOut_->setStartValue(QPoint(0, 0));
    slideOut_->setEndValue(QPoint(-frame.width(), 0));
    slideOut_->setEasingCurve(QEasingCurve::OutCubic);
    connect(slideOut_, &QPropertyAnimation::finished, previous, [this, previous] {
        // The old page may have become current again in the meantime, and must then stay visible.
        if (previous != current_)
            previous->hide();
    });
    // The page was placed at the origin above; moving it out now keeps it from covering the old
    // page before the first animation step.
    next->move(frame.width(), 0);
    // The animations delete themselves once stopped, and the QPointer members then become null,
    // which is why each use tests them first.
    slideIn_->start(QAbstractAnimation::DeleteWhenStopped);
    slideOut_->start(QAbstractAnimation::DeleteWhenStopped);
}

void PaggingViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Presented over the editor: the keyboard works the pager, starting on its button.
    if (!event->spontaneous() && pageControlView_)
        pageControlView_->button()->setFocus(Qt::OtherFocusReason);
}

void PaggingViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!pageHost_)
        return;
    pageHost_->setGeometry(rect());
    // A running slide has end points computed from the old width, so it is cut short rather than
    // carried on.
    for (auto* running : {slideIn_.data(), slideOut_.data()}) {
        if (running)
            running->stop();
    }
    for (PageView* page : pageViewControllers_) {
        page->setGeometry(QRect(QPoint(0, 0), size()));
        // A stopped slide never reaches its finished handler, so the outgoing page is hidden here.
        page->setVisible(page == current_);
    }
}

// Slides the pager down by its own height and then removes it. A pager at (0, 0) with height 844
// ends at (0, 844).
void PaggingViewController::dismiss() {
    // Repeated close requests must not start a second slide or emit dismissed() twice.
    if (dismissing_)
        return;
    dismissing_ = true;
    // Blocks the button while the pager is leaving.
    setEnabled(false);
    auto* slide = new QPropertyAnimation(this, "pos", this);
    slide->setDuration(kDismissDurationMs);
    slide->setStartValue(pos());
    slide->setEndValue(pos() + QPoint(0, height()));
    slide->setEasingCurve(QEasingCurve::InCubic);
    connect(slide, &QPropertyAnimation::finished, this, [this] {
        hide();
        emit dismissed();
        // Deletion waits for the event loop, so slots connected directly to dismissed() still find
        // a live pager.
        deleteLater();
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace vantro
