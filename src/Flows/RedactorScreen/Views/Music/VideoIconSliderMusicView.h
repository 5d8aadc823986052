#pragma once

#include "Flows/RedactorScreen/Views/Music/IconSliderMusicView.h"

namespace vantro {

// The icon of the video's own sound; on at first.
class VideoIconSliderMusicView final : public IconSliderMusicView {
    Q_OBJECT
  public:
    explicit VideoIconSliderMusicView(QWidget* parent = nullptr)
        : IconSliderMusicView("icVolumeVideo", "icNoVolumeVideo", true, parent) {}
};

}  // namespace vantro
