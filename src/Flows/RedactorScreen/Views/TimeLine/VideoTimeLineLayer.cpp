#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineLayer.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "Core/RedactorMediator.h"
#include "Effects/EffectType.h"
#include "Engine/EffectState.h"
#include "Engine/PlayersManager.h"
#include "Engine/SpeedState.h"
#include "Engine/UndoManager.h"
#include "Flows/Common/AnchorLayout.h"
#include "Flows/Common/OpacityEffect.h"
#include "Flows/Common/ScreenTable.h"
#include "Flows/RedactorScreen/Views/BottomControls/ControlImages.h"
#include "Flows/RedactorScreen/Views/TimeLine/SpeedColor.h"
#include "Flows/RedactorScreen/Views/TimeLine/TimeLineCells.h"
#include "Flows/RedactorScreen/Views/TimeLine/TimeLineThumbnail.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineViewModel.h"
#include "Media/Asset.h"
#include "ui_VideoTimeLineLayer.h"

namespace vantro {

namespace {
constexpr double kButtonSide = 36;
constexpr double kButtonGap = 8;
constexpr double kStripTop = 8;
constexpr double kStripHeight = 44;
constexpr double kSliderWidth = 30;
// A press that moves less than this is no drag, so it neither pauses nor seeks.
constexpr double kPanThreshold = 2;
}  // namespace

VideoTimeLineLayer::VideoTimeLineLayer(std::shared_ptr<VideoTimeLineViewModel> viewModel,
                                       QWidget* parent)
    : QWidget(parent), viewModel_(std::move(viewModel)) {
    content_ = new QWidget;
    Ui::VideoTimeLineLayer form;
    form.setupUi(content_);
    sliderWhiteView_ = form.sliderWhiteView;
    sliderView_ = form.sliderView;
    timeLineView_ = form.timeLineView;
    playPauseButton_ = form.playPauseButton;
    lineSegmentViews_ = new TimeLineCells(timeLineView_);
    timeLineImages_ = {form.timeLineImage0, form.timeLineImage1, form.timeLineImage2,
                       form.timeLineImage3, form.timeLineImage4, form.timeLineImage5,
                       form.timeLineImage6, form.timeLineImage7, form.timeLineImage8,
                       form.timeLineImage9};
    auto* layout = new AnchorLayout(this);
    layout->addWidget(content_, Anchors::pinAll());
    setUpLooks();
    bind();
}

VideoTimeLineLayer::~VideoTimeLineLayer() = default;

void VideoTimeLineLayer::setUpLooks() {
    if (MainScreen::height() == 568) {
        leftDistance_->setConstant(12);
        rightDistance_->setConstant(12);
    }
    for (const auto& c : {leftDistance_, rightDistance_, sliderRight_})
        c->setOnChange([this] { relayout(); });
    timeLineView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    sliderWhiteView_->setAttribute(Qt::WA_StyledBackground);
    sliderWhiteView_->setStyleSheet("background: white; border-radius: 3px;");
    sliderWhiteView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* shadow = new QGraphicsDropShadowEffect(sliderWhiteView_);
    shadow->setColor(QColor(0, 0, 0, 41));
    shadow->setOffset(3, 2);
    shadow->setBlurRadius(6);
    sliderWhiteView_->setGraphicsEffect(shadow);
    sliderView_->installEventFilter(this);
    sliderView_->raise();
    buttonOpacity_ = new OpacityEffect(playPauseButton_);
    playPauseButton_->setGraphicsEffect(buttonOpacity_);
    connect(playPauseButton_, &QToolButton::clicked, this, [this] { playPause(); });
    playPauseButton_->setProperty("focusRingShape", "circle");
    setPlayImage(false);
}

void VideoTimeLineLayer::bind() {
    auto hub = viewModel_->redactorMediator();
    hub->videoAsset.bind(lifetime_, true, {kInitial, kNew}, [this](const auto& asset, auto) {
        if (asset) {
            buttonOpacity_->setOpacity(1.0);
            saveColors(ToolType::speed);
            saveColors(ToolType::effect);
            // Half the slider's width of 30, which puts its centre on the strip's left edge, the
            // position of progress 0.
            sliderRight_->setConstant(-15);
        } else {
            clearSegments();
            sliderRight_->setConstant(90);
            buttonOpacity_->setOpacity(0.4);
        }
    });
    hub->haveAllViewsAdded.bind(lifetime_, true, {kNew}, [this](bool added, auto) {
        if (added)
            buildSegments();
    });
    viewModel_->timeLineImages().bind(
        lifetime_, true, {kInitial, kNew}, [this](const std::vector<QImage>& images, auto) {
            // The set is taken whole or not at all: with a different number of images the
            // thumbnails already shown stay.
            if (images.size() != static_cast<size_t>(timeLineImages_.size()))
                return;
            for (qsizetype i = 0; i < timeLineImages_.size(); ++i)
                timeLineImages_[i]->setImage(images[static_cast<size_t>(i)]);
        });
    hub->isPlaying.bind(lifetime_, true, {kInitial, kNew},
                        [this](bool playing, auto) { setPlayImage(playing); });
    viewModel_->playersManager()->playerProgress().bind(
        lifetime_, true, {kNew}, [this](double p, auto) {
            // The flag is off during a drag, so late progress reports cannot pull the slider away
            // from the pointer.
            if (viewModel_->playersManager()->isNeedPlayBack())
                followProgress(p);
        });
    hub->startColorTimeLine.bind(lifetime_, true, {kNew},
                                 [this](const std::optional<double>& p, auto) {
                                     if (p)
                                         paintStartCell(*p);
                                 });
    // Any value hides the strip, false while saving as well as true when done; it comes back when
    // the value is empty again.
    hub->isSaved.bind(
        lifetime_, true, {kInitial, kNew},
        [this](const std::optional<bool>& saved, auto) { setHidden(saved.has_value()); });
    hub->needUndoSpeedToState.bind(lifetime_, true, {kNew},
                                   [this](const std::shared_ptr<const SpeedState>& s, auto) {
                                       if (s)
                                           restoreColors(s->timeLineSegmentColors);
                                   });
    hub->needUndoEffectToState.bind(lifetime_, true, {kNew},
                                    [this](const std::shared_ptr<const EffectState>& s, auto) {
                                        if (s)
                                            restoreColors(s->timeLineSegmentColors);
                                    });
    hub->isNeedToSaveColors.bind(lifetime_, true, {kNew},
                                 [this](const std::optional<ToolType>& tool, auto) {
                                     if (tool)
                                         saveColors(*tool);
                                 });
    hub->currentTabItem.bind(lifetime_, true, {kNew},
                             [this](ToolType tool, auto) { showColors(tool); });
}

void VideoTimeLineLayer::setPlayImage(bool playing) {
    showsPause_ = playing;
    const QSizeF side(28, 28);
    playPauseButton_->setIcon(QIcon(ControlImages::pixmap(playing ? "icPause" : "icPlay", side)));
    playPauseButton_->setAccessibleName(playing ? tr("Pause") : tr("Play"));
}

void VideoTimeLineLayer::resizeEvent(QResizeEvent*) {
    relayout();
}

void VideoTimeLineLayer::relayout() {
    const double left = leftDistance_->constant();
    const double stripX = left + kButtonSide + kButtonGap;
    const double stripWidth = std::max(0.0, width() - stripX - rightDistance_->constant());
    playPauseButton_->setGeometry(
        QRectF(left, (height() - kButtonSide) / 2, kButtonSide, kButtonSide).toRect());
    const QRect strip = QRectF(stripX, kStripTop, stripWidth, kStripHeight).toRect();
    if (timeLineView_->geometry() != strip) {
        timeLineView_->setGeometry(strip);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(0, 0, strip.width(), strip.height()), 6, 6);
        timeLineView_->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
        if (lineSegmentCount_ > 0)
            lineSegmentViews_->setGeometry(0, 0, strip.width(), strip.height());
    }
    sliderView_->setGeometry(
        QRectF(strip.x() + sliderRight_->constant(), 0, kSliderWidth, height()).toRect());
    sliderWhiteView_->setGeometry(QRectF(12, 2, 6, std::max(0, height() - 4)).toRect());
    if (segmentsWanted_ && lineSegmentCount_ == 0)
        buildSegments();
}

void VideoTimeLineLayer::buildSegments() {
    segmentsWanted_ = true;
    if (lineSegmentCount_ > 0)
        return;
    const double w = timeLineView_->width();
    const int count = static_cast<int>(w * 0.5);
    if (count <= 0)
        return;  // not laid out yet: built at the first sizing
    lineSegmentCount_ = count;
    lineSegmentWidth_ = w / count;
    lineSegmentViews_->setGeometry(0, 0, timeLineView_->width(), timeLineView_->height());
    lineSegmentViews_->setCount(count);
    lineSegmentViews_->raise();
    lineSegmentViews_->show();
}

void VideoTimeLineLayer::clearSegments() {
    for (int i = 0; i < lineSegmentViews_->count(); ++i)
        lineSegmentViews_->setColor(i, Color::clear());
    coloredSegment_ = 0;
}

std::vector<Color> VideoTimeLineLayer::segmentColors() const {
    std::vector<Color> colors;
    colors.reserve(static_cast<size_t>(lineSegmentViews_->count()));
    for (int i = 0; i < lineSegmentViews_->count(); ++i)
        colors.push_back(lineSegmentViews_->color(i).value_or(Color::clear()));
    return colors;
}

void VideoTimeLineLayer::paintStartCell(double p) {
    auto hub = viewModel_->redactorMediator();
    if (!hub->videoAsset.value())
        return;  // nothing is being painted onto a timeline without a video
    std::optional<Color> color;
    if (const auto& effect = hub->effectApplying.value())
        color = effect->timeLineColor();
    else if (const auto& speed = hub->startSpeedApplying.value())
        color = speedColor(*speed);
    if (!color)
        return;
    const int index = static_cast<int>(std::floor(lineSegmentCount_ * std::clamp(p, 0.0, 1.0)));
    coloredSegment_ = std::min(index, std::max(0, lineSegmentCount_ - 1));
    lastFollowed_ = p;
    lineSegmentViews_->setColor(coloredSegment_, color);
}

void VideoTimeLineLayer::followProgress(double p) {
    sliderRight_->setConstant(timeLineView_->width() * p - 15);
    auto hub = viewModel_->redactorMediator();
    if (!hub->videoAsset.value())
        return;
    std::optional<Color> color;
    if (const auto& speed = hub->startSpeedApplying.value())
        color = speedColor(*speed);
    else if (const auto& effect = hub->effectApplying.value())
        color = effect->timeLineColor();
    if (!color)
        return;
    const double last = lastFollowed_;
    lastFollowed_ = p;
    int f = static_cast<int>(std::floor(lineSegmentCount_ * std::clamp(p, 0.0, 1.0)));
    // Back at the start after the end (playback stopped there, or it jumped from far along): the
    // stroke runs to the end of the strip. A press inside the first slice is sought to 0 and
    // reports 0 while playing on; that is not the end and must not paint the whole strip.
    const bool cameBack = !hub->isPlaying.value() || last - p > 0.5;
    if (f == 0 && coloredSegment_ != 0 && cameBack)
        f = lineSegmentCount_ - 1;
    if (coloredSegment_ < lineSegmentCount_ - 1) {
        for (int i = coloredSegment_ + 1; i <= f && i < lineSegmentCount_; ++i)
            lineSegmentViews_->setColor(i, color);
        coloredSegment_ = f;
    }
}

void VideoTimeLineLayer::saveColors(ToolType tool) {
    const auto& undo = viewModel_->undoManager();
    if (tool == ToolType::speed) {
        // The colours go in before tryToCreateState(), so that a state made by that call can
        // include them. Tools other than speed and effect store nothing here.
        undo->speedStatePlayer()->setTimeLineSegmentColors(segmentColors());
        undo->speedStatePlayer()->tryToCreateState();
    } else if (tool == ToolType::effect) {
        undo->effectStatePlayer()->setTimeLineSegmentColors(segmentColors());
        undo->effectStatePlayer()->tryToCreateState();
    }
}

void VideoTimeLineLayer::restoreColors(const std::vector<Color>& colors) {
    for (size_t i = 0; i < colors.size(); ++i)
        lineSegmentViews_->setColor(static_cast<int>(i), colors[i]);
}

void VideoTimeLineLayer::showColors(ToolType tool) {
    const auto& undo = viewModel_->undoManager();
    const std::vector<Color>* colors = nullptr;
    if (tool == ToolType::speed && !undo->speedStates().empty())
        colors = &undo->speedStates().back()->timeLineSegmentColors;
    else if (tool == ToolType::effect && !undo->effectStates().empty())
        colors = &undo->effectStates().back()->timeLineSegmentColors;
    for (int i = 0; i < lineSegmentViews_->count(); ++i) {
        std::optional<Color> color;
        if (tool == ToolType::music)
            color = Color::clear();
        else if (colors && static_cast<size_t>(i) < colors->size())
            color = (*colors)[static_cast<size_t>(i)];
        lineSegmentViews_->setColor(i, color);
    }
}

void VideoTimeLineLayer::playPause() {
    auto players = viewModel_->playersManager();
    // Turned on before the toggle, so that the slider follows from the first progress report.
    players->setIsNeedPlayBack(true);
    players->togglePlay();
}

void VideoTimeLineLayer::lineSliderMove(PanState state, double x) {
    auto players = viewModel_->playersManager();
    switch (state) {
        case PanState::began:
            viewModel_->redactorMediator()->isPlaying = false;
            players->setIsNeedPlayBack(false);
            break;
        case PanState::changed: {
            const double w = timeLineView_->width();
            if (!(w > 0))
                return;
            x = std::max(0.0, x);
            if (x > w)
                x = w - 0.1;
            players->scrub(x / w);
            sliderRight_->setConstant(x - 15);
            break;
        }
        case PanState::ended:
            players->setIsNeedPlayBack(true);
            break;
    }
}

bool VideoTimeLineLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != sliderView_)
        return QWidget::eventFilter(watched, event);
    auto stripX = [this](QMouseEvent* e) {
        return e->position().x() + sliderView_->x() - timeLineView_->x();
    };
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton)
                return false;
            pressed_ = true;
            pressX_ = stripX(e);
            return true;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (!pressed_)
                return false;
            const double x = stripX(e);
            if (!panning_) {
                if (std::abs(x - pressX_) < kPanThreshold)
                    return true;
                panning_ = true;
                lineSliderMove(PanState::began, x);
            }
            lineSliderMove(PanState::changed, x);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton || !pressed_)
                return false;
            pressed_ = false;
            if (panning_) {
                panning_ = false;
                lineSliderMove(PanState::ended, stripX(e));
            } else {
                // A click on the playhead seeks to the point clicked, as anywhere on the strip.
                lineSliderMove(PanState::began, pressX_);
                lineSliderMove(PanState::changed, pressX_);
                lineSliderMove(PanState::ended, pressX_);
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace vantro
