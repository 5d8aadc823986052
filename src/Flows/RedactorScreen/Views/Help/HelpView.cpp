#include "Flows/RedactorScreen/Views/Help/HelpView.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>

#include "Flows/Common/Accessibility.h"
#include "Flows/Common/AnchorLayout.h"
#include "Flows/Common/Colors.h"
#include "Flows/Common/Fonts.h"
#include "Flows/Common/InterfaceImage.h"
#include "Flows/Common/KeyboardFocus.h"
#include "Flows/Common/OpacityEffect.h"
#include "Flows/Common/ScreenTable.h"
#include "ui_HelpView.h"

namespace vantro {

namespace {
constexpr int kFadeInMs = 250;
}

HelpView::HelpView(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::HelpView>()), content_(new QWidget) {
    ui_->setupUi(content_);
    auto* layout = new AnchorLayout(this);
    layout->addWidget(content_, Anchors::pinAll());
    content_->setAttribute(Qt::WA_TranslucentBackground);
    content_->setStyleSheet("#HelpView { background: transparent; }");
    // Once it takes taps it takes the keyboard too: Esc, Enter or Space close it like a tap.
    setFocusPolicy(Qt::StrongFocus);
    KeyboardFocus::setTakesActivationKeys(this);
    Accessibility::setRole(this, QAccessible::Dialog, ui_->titleLabel->text());
    setAccessibleDescription(ui_->subtitleLabel->text());

    struct Hole {
        double diameter, bottom;
    };
    const Hole hole = screenValue<Hole>({{568, {93, 55}},
                                         {667, {109, 65}},
                                         {736, {109, 64}},
                                         {844, {109, 105}},
                                         {896, {109, 120}},
                                         {926, {109, 111}}},
                                        {109, 94});
    holeDiameter_ = hole.diameter;
    holeBottom_ = hole.bottom;

    // The picture sits centred, its bottom just above the hole; the texts above the picture.
    const QSize imageSize = ui_->imageView->size();
    imageBottom_ = Constraint::make(content_->height() - ui_->imageView->geometry().bottom() - 1);
    auto* inner = new AnchorLayout(content_);
    Anchors imageAnchors;
    imageAnchors.withCenterX().withWidth(imageSize.width()).withHeight(imageSize.height());
    imageAnchors.bottom = imageBottom_;
    inner->addWidget(ui_->imageView, imageAnchors);
    imageBottom_->setConstant(holeBottom_ + holeDiameter_ + 5);
    ui_->imageView->setPixmap(
        interfaceImage("editor/helpArrow", QSizeF(imageSize), devicePixelRatioF()));
    ui_->titleLabel->setFont(Fonts::gilroySemiBold(22));
    ui_->subtitleLabel->setFont(Fonts::gilroyMedium(15));
    const double textBottom = imageBottom_->constant() + imageSize.height() + 12;
    inner->addWidget(ui_->subtitleLabel,
                     Anchors().withLeft(32).withRight(32).withBottom(textBottom).withHeight(40));
    inner->addWidget(
        ui_->titleLabel,
        Anchors().withLeft(32).withRight(32).withBottom(textBottom + 44).withHeight(60));

    opacity_ = new OpacityEffect(this);
    opacity_->setOpacity(0);
    setGraphicsEffect(opacity_);
}

HelpView::~HelpView() = default;

QWidget* HelpView::imageView() const {
    return ui_->imageView;
}

QRectF HelpView::holeRect() const {
    // The offset counts from the bottom edge while y grows downwards. An overlay of 390 by 844
    // with a hole of 109 at offset 105 gives x = 140.5 and y = 630.
    return QRectF((width() - holeDiameter_) / 2, height() - holeBottom_ - holeDiameter_,
                  holeDiameter_, holeDiameter_);
}

void HelpView::updateMask() {
    // Even-odd: the bounds with the circle cut out; clicks in the hole reach the control below.
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(QRectF(rect()));
    path.addEllipse(holeRect());
    // toPolygon rounds the outline to whole pixels, so the clickable edge can differ from the
    // smoothly painted one by a fraction of a pixel.
    setMask(QRegion(path.toFillPolygon().toPolygon(), Qt::OddEvenFill));
}

void HelpView::resizeEvent(QResizeEvent*) {
    // The hole hangs on the centre and the bottom edge, so a new size moves it and the old mask no
    // longer fits.
    updateMask();
}

void HelpView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(QRectF(rect()));
    path.addEllipse(holeRect());
    painter.fillPath(path, rgb255(0, 0, 0, 0.6));
}

void HelpView::appear(int delayMs) {
    QPointer<HelpView> self(this);
    QTimer::singleShot(delayMs, this, [self] {
        if (!self)
            return;
        auto* animation = new QPropertyAnimation(self->opacity_, "opacity", self);
        animation->setDuration(kFadeInMs);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        QObject::connect(animation, &QPropertyAnimation::finished, self, [self] {
            if (!self)
                return;
            self->acceptsTaps_ = true;
            self->setFocus(Qt::OtherFocusReason);
        });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void HelpView::mouseReleaseEvent(QMouseEvent* event) {
    // Accepting keeps the release from being passed on to the parent, also while taps do not count
    // yet.
    event->accept();
    if (acceptsTaps_)
        tapOnSelf();
}

void HelpView::keyPressEvent(QKeyEvent* event) {
    const bool closes = event->key() == Qt::Key_Escape || KeyboardFocus::isActivationKey(event);
    if (!closes) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (acceptsTaps_ && !event->isAutoRepeat())
        tapOnSelf();
}

void HelpView::accessiblePress() {
    if (acceptsTaps_)
        tapOnSelf();
}

void HelpView::tapOnSelf() {
    hide();
    // This can run inside the widget's own mouse handler, so deletion waits for the event loop;
    // hiding takes the overlay off the screen at once.
    deleteLater();
}

}  // namespace vantro
