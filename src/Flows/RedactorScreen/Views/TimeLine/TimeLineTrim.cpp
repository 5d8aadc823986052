#include "Flows/RedactorScreen/Views/TimeLine/TimeLineTrim.h"

#include <QEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <utility>

#include "Core/RedactorMediator.h"
#include "Flows/Common/Colors.h"
#include "Flows/RedactorScreen/Views/TimeLine/TimeLineTrimHandle.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineLayer.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineViewModel.h"
#include "Media/Asset.h"

namespace vantro {

namespace {
// The handles stand a little above and below the thumbnails, so they read as grips.
constexpr int kOverhang = 3;
}  // namespace

TimeLineTrim::TimeLineTrim(VideoTimeLineLayer* strip) : QWidget(strip), strip_(strip) {
    setObjectName("timeLineTrim");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    timeLine_ = strip->timeLineView();
    // Children of the strip made after its seek area, so a press on a handle is the handle's.
    auto handle = [this, strip](bool start) {
        TimeLineTrimHandle::Moves moves;
        moves.dragged = [this, start](double x) { dragTo(start, x); };
        moves.released = [this] { ask(); };
        moves.stepped = [this, start](double seconds) { step(start, seconds); };
        moves.position = [this, start] { return start ? startPosition_ : endPosition_; };
        moves.positionText = [this, start] {
            return positionText(start ? startPosition_ : endPosition_);
        };
        using Edge = TimeLineTrimHandle::Edge;
        return new TimeLineTrimHandle(start ? Edge::start : Edge::end, std::move(moves), strip);
    };
    start_ = handle(true);
    end_ = handle(false);
    timeLine_->installEventFilter(this);
    auto hub = strip->viewModel()->redactorMediator();
    hub->trim.bind(lifetime_, true, {kInitial, kNew},
                   [this](const std::optional<TrimRange>& trim, auto) { showTrim(trim); });
    hub->videoAsset.bind(lifetime_, true, {kInitial, kNew}, [this](const auto& asset, auto) {
        // Nothing to trim without a video, or in one too short to keep less of.
        const bool trimmable = asset && durationSeconds() > TrimRange::kMinimumSeconds;
        setVisible(trimmable);
        start_->setVisible(trimmable);
        end_->setVisible(trimmable);
        showTrim(strip_->viewModel()->redactorMediator()->trim.value());
    });
}

TimeLineTrim::~TimeLineTrim() {
    // The handles call back into this trim: they go with it.
    delete start_.data();
    delete end_.data();
}

double TimeLineTrim::durationSeconds() const {
    if (!strip_)
        return 0;
    const auto& asset = strip_->viewModel()->redactorMediator()->videoAsset.value();
    return asset ? asset->durationSeconds() : 0;
}

double TimeLineTrim::minimumSpan() const {
    const double duration = durationSeconds();
    return duration > 0 ? TrimRange::kMinimumSeconds / duration : 1;
}

QString TimeLineTrim::positionText(double position) const {
    return tr("%1 s").arg(QLocale().toString(position * durationSeconds(), 'f', 1));
}

void TimeLineTrim::showTrim(const std::optional<TrimRange>& trim) {
    const double duration = durationSeconds();
    if (trim && duration > 0) {
        startPosition_ = std::clamp(trim->startSeconds / duration, 0.0, 1.0);
        endPosition_ = std::clamp(trim->endSeconds / duration, 0.0, 1.0);
    } else {
        startPosition_ = 0;
        endPosition_ = 1;
    }
    follow();
    start_->announceValue();
    end_->announceValue();
}

void TimeLineTrim::dragTo(bool start, double x) {
    const double w = timeLine_ ? timeLine_->width() : 0;
    if (!(w > 0))
        return;
    const double position = std::clamp(x / w, 0.0, 1.0);
    const double before = start ? startPosition_ : endPosition_;
    if (start)
        startPosition_ = std::min(position, endPosition_ - minimumSpan());
    else
        endPosition_ = std::max(position, startPosition_ + minimumSpan());
    startPosition_ = std::max(0.0, startPosition_);
    endPosition_ = std::min(1.0, endPosition_);
    moved_ = moved_ || (start ? startPosition_ : endPosition_) != before;
    follow();
}

void TimeLineTrim::step(bool start, double seconds) {
    const double duration = durationSeconds();
    if (!(duration > 0))
        return;
    const double by = std::isinf(seconds) ? (seconds > 0 ? 2.0 : -2.0) : seconds / duration;
    const double w = timeLine_ ? timeLine_->width() : 0;
    dragTo(start, ((start ? startPosition_ : endPosition_) + by) * w);
    ask();
}

void TimeLineTrim::ask() {
    const double duration = durationSeconds();
    if (!strip_ || !(duration > 0))
        return;
    if (!std::exchange(moved_, false))
        return;  // let go where it was taken: nothing changes
    auto hub = strip_->viewModel()->redactorMediator();
    // The ends of the strip are the ends of the video exactly.
    const double start = startPosition_ <= 0 ? 0 : startPosition_ * duration;
    const double end = endPosition_ >= 1 ? duration : endPosition_ * duration;
    hub->trimApplying = TrimRange{start, end};
    // Back to what the engine made of it (also when it refused).
    showTrim(hub->trim.value());
}

void TimeLineTrim::follow() {
    if (!timeLine_ || !strip_)
        return;
    const QRect strip(timeLine_->mapTo(strip_.data(), QPoint(0, 0)), timeLine_->size());
    setGeometry(strip);
    const double w = strip.width();
    const int handleWidth = static_cast<int>(TimeLineTrimHandle::kWidth);
    const int top = strip.y() - kOverhang, height = strip.height() + 2 * kOverhang;
    const int startX = strip.x() + static_cast<int>(std::lround(startPosition_ * w));
    const int endX = strip.x() + static_cast<int>(std::lround(endPosition_ * w));
    start_->setStripX(strip.x());
    end_->setStripX(strip.x());
    start_->setGeometry(startX, top, handleWidth, height);
    end_->setGeometry(endX - handleWidth, top, handleWidth, height);
    start_->raise();
    end_->raise();
    update();
}

void TimeLineTrim::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height();
    QPainterPath strip;
    strip.addRoundedRect(QRectF(0, 0, w, h), 6, 6);
    p.setClipPath(strip);
    // What is cut away is shaded; what is kept is framed between the handles.
    const double a = startPosition_ * w, b = endPosition_ * w;
    if (a <= 0 && b >= w)
        return;  // the whole video is kept: only the handles show
    const QColor shade = rgb255(40, 38, 56, 0.6);
    p.fillRect(QRectF(0, 0, a, h), shade);
    p.fillRect(QRectF(b, 0, w - b, h), shade);
    const QColor frame = rgb255(255, 204, 0);
    p.fillRect(QRectF(a, 0, b - a, 2), frame);
    p.fillRect(QRectF(a, h - 2, b - a, 2), frame);
}

bool TimeLineTrim::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && timeLine_ &&
        watched == timeLine_.data())
        follow();
    return QWidget::eventFilter(watched, event);
}

}  // namespace vantro
