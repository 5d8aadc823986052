/*
 * Draws the onboarding progress as a row of bars that follows the model's page index. setup()
 * takes the bars from the generated form, sorts them by tag and then binds, and each index
 * delivered restyles all of them in showIndex().
 */
#include "Flows/Onboarding/ProgressView.h"

#include <QFrame>

#include <algorithm>

#include "Flows/Common/AnchorLayout.h"
#include "Flows/Onboarding/PaggingViewControllerModel.h"
#include "ui_ProgressView.h"

namespace vantro {
namespace {

constexpr double kBarHeight = 3;
constexpr double kBarCornerRadius = 1.5;
constexpr double kSideInset = 16;

}  // namespace

ProgressView::ProgressView(PaggingViewControllerModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), ui_(std::make_unique<Ui::ProgressView>()) {
    setup();
}

// Defined here, where the generated form class is complete, as the unique_ptr needs to delete it.
ProgressView::~ProgressView() = default;

QWidget* ProgressView::stackView() const {
    return ui_->stackView;
}

int ProgressView::tagOf(const QWidget* bar) {
    // A bar without the property counts as tag 0.
    return bar->property("tag").toInt();
}

void ProgressView::setup() {
    ui_->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new AnchorLayout(this);
    layout->addWidget(
        ui_->stackView,
        Anchors().withLeft(kSideInset).withRight(kSideInset).withCenterY().withHeight(kBarHeight));
    progressViews_ = ui_->stackView->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
    // Child order follows the form, so sorting by tag makes list position match page order.
    std::sort(progressViews_.begin(), progressViews_.end(),
              [](const QFrame* a, const QFrame* b) { return tagOf(a) < tagOf(b); });
    for (QFrame* bar : progressViews_)
        bar->setFixedHeight(static_cast<int>(kBarHeight));
    // Bound last, because showIndex() works on the bars collected above.
    viewModel_.pageIndex().bind(lifetime_, true, {kInitial, kNew},
                                [this](const int& index, ObservableOptions) { showIndex(index); });
}

void ProgressView::showIndex(int pageIndex) {
    for (QFrame* bar : progressViews_) {
        // At page index 1, tags 0 and 1 get alpha 255 and tag 2 gets 128, from 127.5 rounded.
        const double alpha = tagOf(bar) > pageIndex ? 0.5 : 1.0;
        bar->setStyleSheet(
            QString("background-color: rgba(255, 255, 255, %1); border-radius: %2px;")
                .arg(qRound(alpha * 255))
                .arg(kBarCornerRadius));
    }
}

}  // namespace vantro
