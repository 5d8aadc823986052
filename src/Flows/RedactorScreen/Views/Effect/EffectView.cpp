#include "Flows/RedactorScreen/Views/Effect/EffectView.h"

#include "Flows/Common/AnchorLayout.h"
#include "Flows/Common/Colors.h"
#include "Flows/Common/Fonts.h"
#include "Flows/Common/ScreenTable.h"
#include "Flows/RedactorScreen/Views/Effect/EffectCollection/EffectCollection.h"
#include "Flows/RedactorScreen/Views/Effect/EffectCollection/EffectCollectionViewModel.h"
#include "Platform/MainScreen.h"
#include "ui_EffectView.h"

#include <QLabel>
#include <QLayout>

#include <algorithm>

namespace vantro {

EffectView::EffectView(QWidget* parent) : QWidget(parent) {
    content_ = new QWidget;
    Ui::EffectView form;
    form.setupUi(content_);
    holdLabel_ = form.holdLabel;
    holdLabel_->setFont(Fonts::gilroyMedium(14));
    QPalette palette = holdLabel_->palette();
    palette.setColor(QPalette::WindowText, rgb255(173, 169, 187));
    holdLabel_->setPalette(palette);
    // The hint's place as the layout file has it, kept as constants the screen table may change.
    const QRect label = holdLabel_->geometry();
    holdLabelLeft_ = Constraint::make(label.x());
    holdLabelBottom_ = Constraint::make(content_->height() - (label.y() + label.height()));
    auto* inner = new AnchorLayout(content_);
    Anchors labelAnchors;
    labelAnchors.left = holdLabelLeft_;
    labelAnchors.bottom = holdLabelBottom_;
    holdLabelLineHeight_ = label.height();
    holdLabelHeight_ = Constraint::make(label.height());
    labelAnchors.right = holdLabelRight_;
    labelAnchors.height = holdLabelHeight_;
    inner->addWidget(holdLabel_, labelAnchors);
    auto* layout = new AnchorLayout(this);
    layout->addWidget(content_, Anchors::pinAll());
}

void EffectView::setViewModel(EffectViewViewModel viewModel) {
    viewModel_ = std::move(viewModel);
}

void EffectView::adaptToScreen() {
    struct Row {
        double bottom, left, labelBottom;
    };
    const Row none{-1, -1, -1};
    const Row row = screenValue<Row>({{667, {26, 16, 150}},
                                      {736, {16, 16, 150}},
                                      {812, {16, 16, 146}},
                                      {844, {20, 16, 155}},
                                      {896, {16, 16, 170}},
                                      {926, {20, 16, 163}}},
                                     none);
    // A negative bottom marks the fallback row; the form's hint position and the default row
    // offset then stay.
    if (row.bottom < 0)
        return;
    effectsCollectionBottom_ = row.bottom;
    holdLabelLeft_->setConstant(row.left);
    holdLabelBottom_->setConstant(row.labelBottom);
}

void EffectView::keepHintClearOfRight(double right) {
    holdLabelRight_->setConstant(right);
    holdLabel_->setWordWrap(true);
    const int width = static_cast<int>(MainScreen::width() - holdLabelLeft_->constant() - right);
    const int needed = holdLabel_->heightForWidth(width);
    holdLabelHeight_->setConstant(std::max(holdLabelLineHeight_, needed));
    if (content_->layout())
        content_->layout()->invalidate();
}

void EffectView::buildCollection() {
    // Without a model there is no hub to bind to, and a repeated call must not add a second row.
    if (!viewModel_ || collection_)
        return;
    auto model = std::make_shared<EffectCollectionViewModel>(viewModel_->redactorMediator);
    model->bindToVideo();
    collection_ = new EffectCollection(model);
    // The cast holds because the constructor installed an AnchorLayout on this widget.
    auto* layout = static_cast<AnchorLayout*>(this->layout());
    layout->addWidget(collection_, Anchors()
                                       .withLeft(0)
                                       .withRight(0)
                                       .withBottom(effectsCollectionBottom_)
                                       .withHeight(collection_->layout().itemSize().height()));
}

}  // namespace vantro
