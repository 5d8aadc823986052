#include "Flows/RedactorScreen/Views/Player/PlayerView.h"

#include <QImage>
#include <QMetaObject>
#include <QPainter>
#include <QPropertyAnimation>

#include <cmath>

#include "Core/RedactorMediator.h"
#include "Engine/PlayersManager.h"
#include "Flows/Common/ScreenTable.h"
#include "Flows/RedactorScreen/Views/Player/PreviewVideoSink.h"
#include "Media/Asset.h"
#include "Media/Player.h"
#include "Platform/MainScreen.h"

namespace vantro {

namespace {

constexpr int kSaveAnimationMs = 300;

QRect pointsRect(const QRectF& frame) {
    return QRect(static_cast<int>(std::lround(frame.x())), static_cast<int>(std::lround(frame.y())),
                 static_cast<int>(std::lround(frame.width())),
                 static_cast<int>(std::lround(frame.height())));
}

}  // namespace

PlayerViewSizes PlayerViewSizes::forMainScreen() {
    struct Row {
        double maxHeightH, maxHeightV, maxWidthV, topH, topV, saveVedticalDif, saveCenterY;
    };
    const Row row = screenValue<Row>({{568, {198, 256, 150, 92, 34, 1.0, 256}},
                                      {667, {270, 334, 200, 98, 34, 1.0, 309}},
                                      {736, {335, 403, 250, 102, 34, 1.0, 353}},
                                      {812, {343, 431, 247, 132, 44, 0.9, 368}},
                                      {844, {356, 450, 258, 137, 44, 0.9, 376}},
                                      {926, {393, 501, 287, 152, 44, 0.9, 419}}},
                                     {380, 483, 277, 147, 44, 0.9, 411});
    PlayerViewSizes sizes;
    sizes.maxHeightH = row.maxHeightH;
    // The one size that isn't in the table: a wide video may take the full width of the screen.
    sizes.maxWidthH = MainScreen::width();
    sizes.maxHeightV = row.maxHeightV;
    sizes.maxWidthV = row.maxWidthV;
    sizes.topH = row.topH;
    sizes.topV = row.topV;
    sizes.saveVedticalDif = row.saveVedticalDif;
    sizes.saveCenterY = row.saveCenterY;
    return sizes;
}

// Tall videos get a fixed height, the others the full width or a capped height. In the 667 row, on
// a screen 375 wide, 1080x1920 gives 0.5625 * 334 = 187.875, under 200, so it is 187.875 x 334 at
// y 34. 1920x1080 fills 375 x 210.9 at y 98. A 3:4 video would be 250.5 wide, too much for the
// first rule, and its full-width height of 500 exceeds 270, so it ends as 202.5 x 270 at y 98.
QRectF PlayerView::redactorFrame(Size displaySize, const PlayerViewSizes& s, double screenWidth) {
    // Written as a negated comparison so that NaN is rejected along with zero and negative sizes;
    // the division below then has a positive divisor.
    if (!(displaySize.width > 0) || !(displaySize.height > 0))
        return {};
    const double a = displaySize.width / displaySize.height;
    if (a < 1 && a * s.maxHeightV < s.maxWidthV) {
        const double width = a * s.maxHeightV;
        return {(screenWidth - width) / 2, s.topV, width, s.maxHeightV};
    }
    const double h = s.maxWidthH / a;
    if (s.maxHeightH < h) {
        const double width = a * s.maxHeightH;
        return {(screenWidth - width) / 2, s.topH, width, s.maxHeightH};
    }
    return {0, s.topH, s.maxWidthH, h};
}

// Scales the editing frame and centres it on saveCenterY. The 375 x 210.9 frame above becomes 300
// x 168.75 at x 37.5, with its middle at y 309.
QRectF PlayerView::saveFrame(Size displaySize, const QRectF& editor, const PlayerViewSizes& s,
                             double screenWidth) {
    if (!(displaySize.width > 0) || !(displaySize.height > 0))
        return {};
    const double a = displaySize.width / displaySize.height;
    const double scale = a >= 1 ? 0.8 : s.saveVedticalDif;
    const double width = scale * editor.width();
    const double height = scale * editor.height();
    return {(screenWidth - width) / 2, s.saveCenterY - height / 2, width, height};
}

PlayerView::PlayerView(std::shared_ptr<PlayersManager> playerManager,
                       std::shared_ptr<RedactorMediator> redactorMediator, QWidget* parent)
    : QWidget(parent),
      sizes_(PlayerViewSizes::forMainScreen()),
      playerManager_(std::move(playerManager)),
      redactorMediator_(std::move(redactorMediator)) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setContentMode(ContentMode::scaleAspectFill);
    // The sink is shared and may outlive the view; the QPointer turns null with the widget, and
    // the callback then does nothing.
    QPointer<PlayerView> self(this);
    sink_ = std::make_shared<PreviewVideoSink>([self] {
        if (self)
            self->update();
    });
    // Comes after the sink is made, because the callbacks pass it to the player and set its render
    // size.
    bind();
}

PlayerView::~PlayerView() {
    // The player is shared as well and can go on playing, so both ends of the connection are cut
    // here.
    sink_->detach();
    if (player_)
        player_->setVideoSink(nullptr);
}

void PlayerView::setContentMode(ContentMode mode) {
    contentMode_ = mode;
    switch (mode) {
        case ContentMode::scaleAspectFit:
            videoGravity_ = VideoGravity::resizeAspect;
            break;
        case ContentMode::scaleAspectFill:
            videoGravity_ = VideoGravity::resizeAspectFill;
            break;
        // scaleToFill lands here: the picture is stretched to the view without keeping its
        // proportions.
        default:
            videoGravity_ = VideoGravity::resize;
            break;
    }
    update();
}

void PlayerView::bind() {
    auto* self = this;
    playerManager_->videoPlayer().bind(lifetime_, true, {kInitial, kNew},
                                       [self](const std::shared_ptr<Player>& player, auto) {
                                           // A null player is ignored, so the previous one stays
                                           // attached.
                                           if (!player)
                                               return;
                                           // The old player lets go of the sink before the new one
                                           // gets it, so that two players don't feed the same
                                           // view.
                                           if (self->player_ && self->player_ != player)
                                               self->player_->setVideoSink(nullptr);
                                           self->player_ = player;
                                           player->setVideoSink(self->sink_);
                                       });
    redactorMediator_->videoAsset.bind(
        lifetime_, true, {kInitial, kNew}, [self](const std::shared_ptr<Asset>& asset, auto) {
            self->videoChanged(asset != nullptr, asset ? asset->displaySize() : Size{});
        });
    redactorMediator_->isSaved.bind(
        lifetime_, true, {kNew},
        [self](std::optional<bool> saved, auto) { self->savedChanged(saved.has_value()); });
}

void PlayerView::videoChanged(bool hasVideo, Size displaySize) {
    if (!hasVideo) {
        hide();
        return;
    }
    setAutoFillBackground(false);
    const double width = MainScreen::width();
    onRedactorFrame_ = redactorFrame(displaySize, sizes_, width);
    // Depends on the line above, since the save frame is a scaled copy of the editing frame.
    onSaveFrame_ = saveFrame(displaySize, onRedactorFrame_, sizes_, width);
    // The player renders at the largest size the preview takes, in device pixels.
    const qreal ratio = devicePixelRatioF();
    // An editing frame of 187.875 x 334 points at a ratio of 2 asks for 376 x 668 pixels.
    sink_->setRenderPixelSize(static_cast<int>(std::lround(onRedactorFrame_.width() * ratio)),
                              static_cast<int>(std::lround(onRedactorFrame_.height() * ratio)));
    // Placed before it is shown, so the view doesn't appear at its former position.
    moveTo(onRedactorFrame_, false);
    show();
}

void PlayerView::savedChanged(bool onSaveScreen) {
    // Only the way to the save screen is animated; the return to editing is immediate.
    moveTo(onSaveScreen ? onSaveFrame_ : onRedactorFrame_, onSaveScreen);
}

void PlayerView::moveTo(const QRectF& frame, bool animated) {
    // A running animation would keep overwriting the geometry set below. Stopping it leaves the
    // view where it is, and a new animation starts from that point.
    if (animation_)
        animation_->stop();
    if (!animated) {
        setGeometry(pointsRect(frame));
        return;
    }
    auto* animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(kSaveAnimationMs);
    animation->setStartValue(geometry());
    animation->setEndValue(pointsRect(frame));
    animation_ = animation;
    // The animation deletes itself when it stops, and animation_, being a QPointer, then becomes
    // null instead of dangling.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PlayerView::paintEvent(QPaintEvent*) {
    auto frame = sink_->take();
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return;
    // The frame's own memory, viewed in place; the frame stays alive until painting is done.
    const QImage image(frame->data.data(), frame->width, frame->height, frame->stride,
                       QImage::Format_ARGB32_Premultiplied);
    const Rect target = videoGravityRect(
        {static_cast<double>(frame->width), static_cast<double>(frame->height)},
        {static_cast<double>(width()), static_cast<double>(height())}, videoGravity_);
    QPainter painter(this);
    painter.setClipRect(rect());
    const QRectF targetRect(target.x, target.y, target.width, target.height);
    const qreal ratio = devicePixelRatioF();
    if (std::abs(targetRect.width() * ratio - frame->width) > 0.5 ||
        std::abs(targetRect.height() * ratio - frame->height) > 0.5)
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(targetRect, image);
    ++paintedFrames_;
    // Queued: it runs once this paint has been flushed to the window system.
    QMetaObject::invokeMethod(
        this, [sink = sink_] { sink->shown(); }, Qt::QueuedConnection);
}

}  // namespace vantro
