#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "Core/Lifetime.h"

namespace vantro {

class VideoTimeLineLayer;

// The strip as one control for a click and the keyboard: a click anywhere on it seeks there;
// Left and Right step the playhead by one slice (0.1 s of source time), Page Up and Page Down by
// a second, Home and End go to the start and the end. It lies over the thumbnails and the colour
// cells and under the playhead, whose drag stays the playhead's own.
class TimeLineSeekArea final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE seekTo)
    Q_PROPERTY(QString valueText READ valueText)
  public:
    static constexpr double kSliceSeconds = 0.1;

    // A child of STRIP over its strip of thumbnails, following it as it is laid out.
    explicit TimeLineSeekArea(VideoTimeLineLayer* strip);

    // The playhead's position, 0 … 1 of the source video.
    double value() const;
    // Seeks to POSITION (0 … 1) as a drag of the playhead to there would.
    void seekTo(double position);
    // Moves the playhead by SLICES slices, held at the ends.
    void step(int slices);
    // Where the playhead is, in seconds of the source ("1.2 s of 8.0 s").
    QString valueText() const;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    double durationSeconds() const;
    void follow();

    QPointer<VideoTimeLineLayer> strip_;
    // The strip's cells, watched for moves: compared without touching the strip, which may be
    // part-way through its destruction when its children send their last events.
    QPointer<QWidget> timeLine_;
    Lifetime lifetime_;
};

}  // namespace vantro
