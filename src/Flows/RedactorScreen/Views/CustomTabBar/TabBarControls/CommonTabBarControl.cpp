#include "Flows/RedactorScreen/Views/CustomTabBar/TabBarControls/CommonTabBarControl.h"

#include "Flows/Common/Accessibility.h"
#include "Flows/Common/Colors.h"
#include "Flows/Common/Fonts.h"
#include "Flows/RedactorScreen/Views/BottomControls/ControlImages.h"

namespace vantro {

namespace {
constexpr double kImageSide = 28;
}

CommonTabBarControl::CommonTabBarControl(QWidget* parent)
    : QAbstractButton(parent), imageView_(new QLabel(this)), textLabel_(new QLabel(this)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    Accessibility::setRole(this, QAccessible::PageTab);
    imageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    textLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    textLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    textLabel_->setFont(Fonts::gilroySemiBold(14));
}

// The subclasses' names are only known once they are constructed: the looks are built on the
// first showing or sizing.
void CommonTabBarControl::refresh() {
    built_ = true;
    const QString name = selected_ ? activeImage() : inactiveImage();
    imageView_->setPixmap(name.isEmpty() ? QPixmap()
                                         : ControlImages::pixmap(name, {kImageSide, kImageSide}));
    textLabel_->setText(title());
    setAccessibleName(title());
    // Through the label's own style: a palette gives way to any style sheet above the tab.
    const QColor colour = selected_ ? QColor(Qt::black) : rgb255(173, 169, 187);
    textLabel_->setStyleSheet(
        QString("color: %1; background: transparent;").arg(colour.name(QColor::HexRgb)));
}

void CommonTabBarControl::setSelected(bool selected) {
    selected_ = selected;
    refresh();
}

void CommonTabBarControl::resizeEvent(QResizeEvent*) {
    // The title must be set before its height is measured below.
    if (!built_)
        refresh();
    // At a width of 100 the icon starts at x = 36.
    imageView_->setGeometry(static_cast<int>((width() - kImageSide) / 2), 3,
                            static_cast<int>(kImageSide), static_cast<int>(kImageSide));
    const int textHeight = textLabel_->sizeHint().height();
    textLabel_->setGeometry(0, height() - textHeight, width(), textHeight);
}

void CommonTabBarControl::showEvent(QShowEvent*) {
    if (!built_)
        refresh();
}

// QAbstractButton leaves this pure virtual; the labels do the drawing.
void CommonTabBarControl::paintEvent(QPaintEvent*) {}

}  // namespace vantro
