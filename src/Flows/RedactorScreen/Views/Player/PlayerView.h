#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <memory>

#include "Core/Lifetime.h"
#include "Flows/RedactorScreen/Views/Player/PlayerViewSizes.h"
#include "Imaging/Geometry.h"
#include "Media/VideoSink.h"

#include <QPropertyAnimation>

namespace vantro {

class Player;
class PlayersManager;
class PreviewVideoSink;
class RedactorMediator;

// The video preview: paints the preview player's frames, at its editing frame while editing and
// at its save frame (animated, 0.3 s) while the save screen is up. Hidden without a video.
// Positioned by frame, not by a layout.
class PlayerView final : public QWidget {
    Q_OBJECT

  public:
    enum class ContentMode { scaleToFill, scaleAspectFit, scaleAspectFill };

    PlayerView(std::shared_ptr<PlayersManager> playerManager,
               std::shared_ptr<RedactorMediator> redactorMediator, QWidget* parent = nullptr);
    ~PlayerView() override;

    const PlayerViewSizes& sizes() const { return sizes_; }
    QRectF onRedactorFrame() const { return onRedactorFrame_; }
    QRectF onSaveFrame() const { return onSaveFrame_; }

    void setContentMode(ContentMode mode);
    ContentMode contentMode() const { return contentMode_; }
    VideoGravity videoGravity() const { return videoGravity_; }
    // The player whose frames are painted (the layer's player).
    std::shared_ptr<Player> player() const { return player_; }
    const std::shared_ptr<PreviewVideoSink>& videoSink() const { return sink_; }
    // Frames painted so far (for the benchmarks and tests).
    int64_t paintedFrames() const { return paintedFrames_; }

    // The two frames for a video of DISPLAYSIZE on a screen of width SCREENWIDTH.
    static QRectF redactorFrame(Size displaySize, const PlayerViewSizes& sizes, double screenWidth);
    static QRectF saveFrame(Size displaySize, const QRectF& redactorFrame,
                            const PlayerViewSizes& sizes, double screenWidth);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void bind();
    void videoChanged(bool hasVideo, Size displaySize);
    void savedChanged(bool onSaveScreen);
    void moveTo(const QRectF& frame, bool animated);

    PlayerViewSizes sizes_;
    QRectF onRedactorFrame_;
    QRectF onSaveFrame_;
    std::shared_ptr<PlayersManager> playerManager_;
    std::shared_ptr<RedactorMediator> redactorMediator_;
    ContentMode contentMode_ = ContentMode::scaleAspectFill;
    VideoGravity videoGravity_ = VideoGravity::resizeAspectFill;
    std::shared_ptr<Player> player_;
    std::shared_ptr<PreviewVideoSink> sink_;
    QPointer<QPropertyAnimation> animation_;
    int64_t paintedFrames_ = 0;
    Lifetime lifetime_;
};

}  // namespace vantro
