#pragma once

#include <QLabel>
#include <memory>

#include "Core/Lifetime.h"

namespace vantro {

class VideoTimeLineViewModel;

// The time beside the strip: where the playhead is in the edited video and how long the edited
// video is ("0:01.2 / 0:04.5"). Its owner lays it under the strip's right end; it shows while a
// video is loaded and the editor is not on its saved screen, as the strip does.
class TimeLineClock final : public QLabel {
    Q_OBJECT
  public:
    TimeLineClock(std::shared_ptr<VideoTimeLineViewModel> model, QWidget* parent);

    // "0:01.2": minutes, seconds and tenths, with the locale's decimal point.
    static QString format(double seconds);

  private:
    void refresh();

    std::shared_ptr<VideoTimeLineViewModel> model_;
    Lifetime lifetime_;
};

}  // namespace vantro
