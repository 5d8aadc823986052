#pragma once

#include <QList>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "Core/Color.h"
#include "Core/Lifetime.h"
#include "Core/ToolType.h"
#include "Flows/Common/Constraint.h"

class QGraphicsOpacityEffect;

namespace vantro {

class TimeLineCells;
class TimeLineThumbnail;
class VideoTimeLineViewModel;
struct SpeedState;
struct EffectState;

// The strip at the top of the bottom controls: ten thumbnails, the colour cells painted while a
// speed or an effect is held, the white playhead (drag it to seek) and the play/pause button.
class VideoTimeLineLayer final : public QWidget {
    Q_OBJECT
  public:
    enum class PanState { began, changed, ended };

    // With a parent, Qt deletes the widget together with it; without one, the creator has to.
    explicit VideoTimeLineLayer(std::shared_ptr<VideoTimeLineViewModel> viewModel,
                                QWidget* parent = nullptr);
    ~VideoTimeLineLayer() override;

    // Actions: the button, and the playhead's drag with X in the strip's coordinates.
    void playPause();
    void lineSliderMove(PanState state, double x);

    QWidget* sliderWhiteView() const { return sliderWhiteView_; }
    QWidget* sliderView() const { return sliderView_; }
    const ConstraintRef& sliderRight() const { return sliderRight_; }
    QWidget* timeLineView() const { return timeLineView_; }
    const QList<TimeLineThumbnail*>& timeLineImages() const { return timeLineImages_; }
    QToolButton* playPauseButton() const { return playPauseButton_; }
    const std::shared_ptr<VideoTimeLineViewModel>& viewModel() const { return viewModel_; }
    // The colour cells, one painted widget over the thumbnails.
    TimeLineCells* lineSegmentViews() const { return lineSegmentViews_; }
    int lineSegmentCount() const { return lineSegmentCount_; }
    double lineSegmentWidth() const { return lineSegmentWidth_; }
    int coloredSegment() const { return coloredSegment_; }
    const ConstraintRef& leftDistance() const { return leftDistance_; }
    const ConstraintRef& rightDistance() const { return rightDistance_; }
    // The cells' colours, an empty background as transparent.
    std::vector<Color> segmentColors() const;
    bool showsPauseImage() const { return showsPause_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    // Qt calls this only for objects on which the strip was installed as a filter; returning true
    // keeps the event from WATCHED.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setUpLooks();
    void bind();
    void relayout();
    void buildSegments();
    void clearSegments();
    void paintStartCell(double p);
    void followProgress(double p);
    void saveColors(ToolType tool);
    void restoreColors(const std::vector<Color>& colors);
    void showColors(ToolType tool);
    void setPlayImage(bool playing);

    QPointer<QWidget> sliderWhiteView_;
    QPointer<QWidget> sliderView_;
    ConstraintRef sliderRight_ = Constraint::make(90);
    QPointer<QWidget> timeLineView_;
    QList<TimeLineThumbnail*> timeLineImages_;
    QPointer<QToolButton> playPauseButton_;
    std::shared_ptr<VideoTimeLineViewModel> viewModel_;
    TimeLineCells* lineSegmentViews_ = nullptr;
    int lineSegmentCount_ = 0;
    double lineSegmentWidth_ = 0;
    int coloredSegment_ = 0;
    double lastFollowed_ = 0;  // the progress painting last looked at
    ConstraintRef leftDistance_ = Constraint::make(8);
    ConstraintRef rightDistance_ = Constraint::make(16);

    QWidget* content_ = nullptr;
    QGraphicsOpacityEffect* buttonOpacity_ = nullptr;
    bool segmentsWanted_ = false;
    bool panning_ = false;
    bool pressed_ = false;
    double pressX_ = 0;
    bool showsPause_ = false;
    // Members are destroyed in reverse order, so being last makes this one go first, while the
    // others still exist.
    Lifetime lifetime_;
};

}  // namespace vantro
