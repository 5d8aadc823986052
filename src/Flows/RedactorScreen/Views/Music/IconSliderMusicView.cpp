/*
 * Shows one of two named pictures, centred on a light rounded background. Switching hands the
 * other name to the child MusicImageView, which repaints itself, so the background needs no update
 * of its own.
 */
#include "Flows/RedactorScreen/Views/Music/IconSliderMusicView.h"

#include <QPainter>

#include "Flows/Common/Colors.h"
#include "Flows/RedactorScreen/Views/Music/MusicImageView.h"

namespace vantro {
namespace {

constexpr int kImageSide = 18;

}  // namespace

IconSliderMusicView::IconSliderMusicView(QString on, QString off, bool showsOn, QWidget* parent)
    : QWidget(parent),
      icOn(std::move(on)),
      icOff(std::move(off)),
      imageView(new MusicImageView(this)),
      on_(showsOn) {
    imageView->resize(kImageSide, kImageSide);
    imageView->setImageName(on_ ? icOn : icOff);
}

void IconSliderMusicView::showOn(bool on) {
    on_ = on;
    imageView->setImageName(on ? icOn : icOff);
}

void IconSliderMusicView::resizeEvent(QResizeEvent*) {
    // The picture keeps its side of 18 and only moves: in a widget of 40 by 40 it goes to 11, 11.
    imageView->move((width() - kImageSide) / 2, (height() - kImageSide) / 2);
}

void IconSliderMusicView::paintEvent(QPaintEvent*) {
    // The corner radius is half the height, whatever the height is now.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(rgb255(245, 246, 247));
    double radius = height() / 2.0;
    // A square widget thus shows a circle, a wider one a capsule.
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

}  // namespace vantro
