#pragma once

#include <QLabel>
#include <QPointer>

#include "Core/Lifetime.h"

namespace vantro {

class VideoTimeLineLayer;

// The time beside the strip: where the playhead is in the edited video and how long the edited
// video is ("0:01.2 / 0:04.5"), under the strip's right end. It follows the strip's place and
// visibility.
class TimeLineClock final : public QLabel {
    Q_OBJECT
  public:
    // A child of PARENT, which holds STRIP.
    TimeLineClock(VideoTimeLineLayer* strip, QWidget* parent);

    // "0:01.2": minutes, seconds and tenths, with the locale's decimal point.
    static QString format(double seconds);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void refresh();
    void follow();

    QPointer<VideoTimeLineLayer> strip_;
    Lifetime lifetime_;
};

}  // namespace vantro
