#include "Flows/Onboarding/OnboardingView.h"

#include <QGraphicsDropShadowEffect>

#include "Flows/Common/Accessibility.h"
#include "Flows/Common/AnchorLayout.h"
#include "Flows/Common/Fonts.h"
#include "Flows/Onboarding/OnboardingSizes.h"
#include "ui_OnboardingView.h"

namespace vantro {
namespace {

constexpr double kSideInset = 24;
constexpr double kTermsHeight = 18;
constexpr double kTermsFontSize = 13;

// The face comes from the label's own "fontResourceName" property, so only the size is decided
// here.
void resizeFont(QLabel* label, double size) {
    label->setFont(Fonts::font(label->property("fontResourceName").toString(), size));
}

}  // namespace

OnboardingView::OnboardingView(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::OnboardingView>()) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    auto* layout = new AnchorLayout(this);
    Anchors text = Anchors().withLeft(kSideInset).withRight(kSideInset).withTop(90);
    titleTop_ = text.top;
    layout->addWidget(ui_->textBox, text);
    // White text stays legible over the brightest frames of the videos.
    auto* shadow = new QGraphicsDropShadowEffect(ui_->textBox);
    shadow->setBlurRadius(14);
    shadow->setOffset(0, 1);
    shadow->setColor(QColor(0, 0, 0, 150));
    ui_->textBox->setGraphicsEffect(shadow);
    Anchors terms = Anchors().withCenterX().withWidth(160).withHeight(kTermsHeight).withBottom(26);
    termsBottom_ = terms.bottom;
    layout->addWidget(ui_->termsLabel, terms);
    ui_->termsLabel->setVisible(false);
    ui_->termsLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                             Qt::LinksAccessibleByKeyboard);
    ui_->termsLabel->setFocusPolicy(Qt::StrongFocus);
    ui_->termsLabel->setProperty("focusRingRadius", 4);
    Accessibility::setRole(ui_->termsLabel, QAccessible::Link, tr("Terms"));
    connect(ui_->termsLabel, &QLabel::linkActivated, this, [this] { emit termsRequested(); });
}

// Defined here, where Ui::OnboardingView is complete, as the unique_ptr needs to delete it.
OnboardingView::~OnboardingView() = default;

QLabel* OnboardingView::titleLabel() const {
    return ui_->titleLabel;
}
QLabel* OnboardingView::subTitleLabel() const {
    return ui_->subTitleLabel;
}
QLabel* OnboardingView::termsLabel() const {
    return ui_->termsLabel;
}

void OnboardingView::setTexts(const QString& title, const QString& subtitle) {
    ui_->titleLabel->setText(title);
    ui_->subTitleLabel->setText(subtitle);
}

// The link's distance follows from the bar's: a buttonBarBottom of 70 gives (70 - 18) / 2 = 26,
// and 40 gives 11.
void OnboardingView::applySizes() {
    const OnboardingSizes sizes = OnboardingSizes::current();
    titleTop_->setConstant(sizes.titleTop);
    resizeFont(ui_->titleLabel, sizes.titleFontSize);
    resizeFont(ui_->subTitleLabel, sizes.subtitleFontSize);
    resizeFont(ui_->termsLabel, kTermsFontSize);
    // Centred in the strip between the button bar and the bottom edge.
    termsBottom_->setConstant((sizes.buttonBarBottom - kTermsHeight) / 2);
}

void OnboardingView::setTermsLinkVisible(bool visible) {
    ui_->termsLabel->setVisible(visible);
}

}  // namespace vantro
