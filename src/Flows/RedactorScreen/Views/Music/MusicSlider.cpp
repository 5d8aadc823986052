#include "Flows/RedactorScreen/Views/Music/MusicSlider.h"

#include <QAccessible>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QVariantAnimation>
#include <algorithm>

#include "Flows/Common/Accessibility.h"
#include "Flows/RedactorScreen/Views/Music/MusicImageView.h"

namespace vantro {
namespace {

constexpr double kThumb = 27;
constexpr double kTrackHeight = 4;
constexpr int kAnimationMs = 250;

constexpr int kRaster = 8;  // pixels per point of the track images, enough for any window scale

// A track image drawn once into pixels, to be stretched between its round ends as a phone
// stretches a resizable image: the ends keep their shape, the middle grows.
const QImage& track(const QString& name) {
    static QHash<QString, QImage> images;
    auto it = images.find(name);
    if (it != images.end())
        return *it;
    QSvgRenderer renderer(MusicImageView::imagePath(name));
    // An image that cannot be loaded becomes a transparent one of 8 by 4 points, which is cached
    // like the others, so the file is not tried again.
    QSize size = renderer.isValid() ? renderer.defaultSize() : QSize(8, 4);
    QImage image(size * kRaster, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // Painting has to end before the image is copied into the cache.
    painter.end();
    // The reference points into the hash and can go stale when another image is inserted, so it
    // should be used before the next call.
    return *images.insert(name, image);
}

void drawStretched(QPainter& painter, const QImage& image, const QRectF& target) {
    if (target.width() <= 0.5 || image.isNull())
        return;
    // An end is half the height wide, but at most half the width, so the two never overlap. A
    // target of 100 by 4 gives ends of 2 and a middle of 96; one only 3 wide gives ends of 1.5 and
    // no middle.
    const double capPoints = std::min(target.height() / 2, target.width() / 2);
    const double capPixels = image.height() / 2.0;
    const double w = image.width();
    const double h = image.height();
    painter.drawImage(QRectF(target.left(), target.top(), capPoints, target.height()), image,
                      QRectF(0, 0, capPixels, h));
    painter.drawImage(QRectF(target.left() + capPoints, target.top(),
                             target.width() - 2 * capPoints, target.height()),
                      image, QRectF(capPixels, 0, w - 2 * capPixels, h));
    painter.drawImage(QRectF(target.right() - capPoints, target.top(), capPoints, target.height()),
                      image, QRectF(w - capPixels, 0, capPixels, h));
}

}  // namespace

MusicSlider::MusicSlider(int tag, float value, QWidget* parent)
    : QWidget(parent), tag_(tag), value_(value), shown_(value) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(kHeight);
    setProperty("focusRingRadius", kHeight / 2);
    Accessibility::setRole(this, QAccessible::Slider);
}

QString MusicSlider::valueText() const {
    return tr("%1 %").arg(qRound(value_ * 100));
}

void MusicSlider::setValue(float value, bool animated) {
    value = std::clamp(value, 0.0f, 1.0f);
    // The setting takes its new value at once, even when animated; only the painted position
    // travels.
    value_ = value;
    // A running animation would go on overwriting shown_, whichever way the new value is applied.
    if (animation_)
        animation_->stop();
    if (!animated) {
        setShown(value);
        return;
    }
    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        animation_->setDuration(kAnimationMs);
        animation_->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { setShown(v.toFloat()); });
    }
    // Starting from the painted position avoids a jump when an earlier animation was cut short.
    animation_->setStartValue(shown_);
    animation_->setEndValue(value);
    animation_->start();
}

void MusicSlider::setShown(float value) {
    shown_ = value;
    update();
}

QRectF MusicSlider::trackRect() const {
    // Half a thumb is left free at both ends so the thumb stays inside at 0 and 1. A widget 227
    // wide has a track of 200 starting at 13.5; one narrower than the thumb has an empty track.
    return QRectF(kThumb / 2, (height() - kTrackHeight) / 2, std::max(0.0, width() - kThumb),
                  kTrackHeight);
}

float MusicSlider::valueAt(double x) const {
    QRectF t = trackRect();
    // An empty track gives no scale to divide by, so the current value stays.
    if (t.width() <= 0)
        return value_;
    // On the track of 200 starting at 13.5, x = 63.5 gives 0.25; beyond the ends the result stays
    // at 0 or 1.
    return static_cast<float>(std::clamp((x - t.left()) / t.width(), 0.0, 1.0));
}

void MusicSlider::userSet(float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    if (animation_)
        animation_->stop();
    bool changed = value != value_;
    value_ = value;
    setShown(value);
    if (changed) {
        if (QAccessible::isActive()) {
            QAccessibleValueChangeEvent change(this, value);
            QAccessible::updateAccessibility(&change);
        }
        emit valueChanged(value);
    }
}

void MusicSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF t = trackRect();
    double x = t.left() + t.width() * shown_;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The two parts meet at x, and the thumb painted last covers the joint.
    drawStretched(painter, track("maxTrack"), QRectF(x, t.top(), t.right() - x, t.height()));
    drawStretched(painter, track("minTrack"), QRectF(t.left(), t.top(), x - t.left(), t.height()));
    QRectF thumb(x - kThumb / 2, (height() - kThumb) / 2, kThumb, kThumb);
    painter.setPen(QPen(QColor(0, 0, 0, 30), 0.5));
    painter.setBrush(Qt::white);
    // This outline sits half a point lower than the next one and shows beneath it as a faint
    // shadow.
    painter.drawEllipse(thumb.adjusted(0.5, 1, -0.5, 0));
    painter.setPen(QPen(QColor(0, 0, 0, 50), 0.5));
    painter.drawEllipse(thumb.adjusted(0.5, 0.5, -0.5, -0.5));
}

void MusicSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    userSet(valueAt(event->position().x()));
}

void MusicSlider::mouseMoveEvent(QMouseEvent* event) {
    // Only a left press starts a drag, so other moves leave the value alone.
    if (dragging_)
        userSet(valueAt(event->position().x()));
}

void MusicSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_ && event->button() == Qt::LeftButton) {
        userSet(valueAt(event->position().x()));
        dragging_ = false;
    }
}

void MusicSlider::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Down:
            userSet(value_ - 0.05f);
            break;
        case Qt::Key_Right:
        case Qt::Key_Up:
            userSet(value_ + 0.05f);
            break;
        case Qt::Key_PageDown:
            userSet(value_ - 0.25f);
            break;
        case Qt::Key_PageUp:
            userSet(value_ + 0.25f);
            break;
        case Qt::Key_Home:
            userSet(0.0f);
            break;
        case Qt::Key_End:
            userSet(1.0f);
            break;
        default:
            QWidget::keyPressEvent(event);
    }
}

}  // namespace vantro
