#include "Flows/Onboarding/PageControlView.h"

#include "Flows/Common/AnchorLayout.h"
#include "Flows/Common/Fonts.h"
#include "Flows/Onboarding/OnboardingSizes.h"
#include "Flows/Onboarding/PageType.h"
#include "Flows/Onboarding/PaggingViewControllerModel.h"
#include "ui_PageControlView.h"

namespace vantro {

PageControlView::PageControlView(PaggingViewControllerModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), ui_(std::make_unique<Ui::PageControlView>()) {
    setup();
}

// The unique_ptr needs the complete Ui::PageControlView, which only this file includes.
PageControlView::~PageControlView() = default;

QPushButton* PageControlView::button() const {
    return ui_->button;
}
QLabel* PageControlView::buttonLabel() const {
    return ui_->buttonLabel;
}

void PageControlView::setup() {
    ui_->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    const OnboardingSizes sizes = OnboardingSizes::current();
    buttonCornerRadius_ = sizes.buttonHeight / 2;
    ui_->buttonLabel->setFont(Fonts::font(ui_->buttonLabel->property("fontResourceName").toString(),
                                          sizes.buttonLabelFontSize));
    auto* layout = new AnchorLayout(this);
    Anchors anchors = Anchors()
                          .withCenterX()
                          .withCenterY()
                          .withWidth(sizes.buttonWidth)
                          .withHeight(sizes.buttonHeight);
    // The anchors alone size the button (a push button's own policy would cap its height).
    ui_->button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    buttonWidth_ = anchors.width;
    buttonHeight_ = anchors.height;
    layout->addWidget(ui_->button, anchors);
    auto* labelLayout = new AnchorLayout(ui_->button);
    labelLayout->addWidget(ui_->buttonLabel, Anchors::pinAll());
    ui_->buttonLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui_->button->setProperty("focusRingRadius", buttonCornerRadius_);
    // Rounded and clipped: the style sheet paints the corners off.
    ui_->button->setStyleSheet(ui_->button->styleSheet().replace(
        "border: none;", QString("border: none; border-radius: %1px;").arg(buttonCornerRadius_)));
    connect(ui_->button, &QPushButton::clicked, this, &PageControlView::buttonTap);
    viewModel_.buttonText().bind(lifetime_, true, {kInitial, kNew},
                                 [this](const std::string& text, ObservableOptions) {
                                     ui_->buttonLabel->setText(PageTypeTexts::translated(text));
                                     ui_->button->setAccessibleName(ui_->buttonLabel->text());
                                 });
}

void PageControlView::buttonTap(bool) {
    viewModel_.nextPage();
}

}  // namespace vantro
