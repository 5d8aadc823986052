#include "Flows/RedactorScreen/Views/TimeLine/TimeLineSeekArea.h"
#include <QLocale>

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "Core/RedactorMediator.h"
#include "Engine/PlayersManager.h"
#include "Flows/Common/Accessibility.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineLayer.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineViewModel.h"
#include "Media/Asset.h"

namespace vantro {

TimeLineSeekArea::TimeLineSeekArea(VideoTimeLineLayer* strip) : QWidget(strip), strip_(strip) {
    setObjectName("timeLineSeekArea");
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_NoSystemBackground);
    setProperty("focusRingRadius", 6);
    Accessibility::setRole(this, QAccessible::Slider, tr("Timeline"));
    setAccessibleDescription(tr("Left and Right step by a tenth of a second"));
    timeLine_ = strip->timeLineView();
    timeLine_->installEventFilter(this);
    follow();
    auto& progress = strip->viewModel()->playersManager()->playerProgress();
    progress.bind(lifetime_, true, {kNew}, [this](double p, auto) {
        if (QAccessible::isActive() && hasFocus()) {
            QAccessibleValueChangeEvent change(this, p);
            QAccessible::updateAccessibility(&change);
        }
    });
}

double TimeLineSeekArea::durationSeconds() const {
    if (!strip_)
        return 0;
    const auto& asset = strip_->viewModel()->redactorMediator()->videoAsset.value();
    return asset ? asset->durationSeconds() : 0;
}

double TimeLineSeekArea::value() const {
    return strip_ ? strip_->viewModel()->playersManager()->playerProgress().value() : 0;
}

QString TimeLineSeekArea::valueText() const {
    const double duration = durationSeconds();
    return tr("%1 s of %2 s")
        .arg(QLocale().toString(value() * duration, 'f', 1), QLocale().toString(duration, 'f', 1));
}

void TimeLineSeekArea::seekTo(double position) {
    if (!strip_ || durationSeconds() <= 0)
        return;
    const double w = strip_->timeLineView()->width();
    const double x = std::clamp(position, 0.0, 1.0) * w;
    strip_->lineSliderMove(VideoTimeLineLayer::PanState::began, x);
    strip_->lineSliderMove(VideoTimeLineLayer::PanState::changed, x);
    strip_->lineSliderMove(VideoTimeLineLayer::PanState::ended, x);
}

void TimeLineSeekArea::step(int slices) {
    const double duration = durationSeconds();
    if (duration <= 0)
        return;
    // From the slice the playhead is in, so repeated steps land on slice starts.
    const double slice = std::floor(value() * duration / kSliceSeconds + 1e-6);
    seekTo((slice + slices) * kSliceSeconds / duration);
}

void TimeLineSeekArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || width() <= 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    seekTo(event->position().x() / width());
}

void TimeLineSeekArea::keyPressEvent(QKeyEvent* event) {
    const int second = static_cast<int>(std::lround(1.0 / kSliceSeconds));
    switch (event->key()) {
        case Qt::Key_Left:
            step(-1);
            break;
        case Qt::Key_Right:
            step(1);
            break;
        case Qt::Key_PageDown:
            step(-second);
            break;
        case Qt::Key_PageUp:
            step(second);
            break;
        case Qt::Key_Home:
            seekTo(0);
            break;
        case Qt::Key_End:
            seekTo(1);
            break;
        default:
            QWidget::keyPressEvent(event);
    }
}

void TimeLineSeekArea::follow() {
    if (!strip_)
        return;
    QWidget* strip = strip_->timeLineView();
    setGeometry(strip->geometry());
    if (QWidget* playhead = strip_->sliderView())
        stackUnder(playhead);
}

bool TimeLineSeekArea::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && timeLine_ &&
        watched == timeLine_.data())
        follow();
    return QWidget::eventFilter(watched, event);
}

}  // namespace vantro
