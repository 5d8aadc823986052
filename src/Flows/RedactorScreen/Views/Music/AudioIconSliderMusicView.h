#pragma once

#include "Flows/RedactorScreen/Views/Music/IconSliderMusicView.h"

namespace vantro {

// The icon of the music track's volume; off at first.
class AudioIconSliderMusicView final : public IconSliderMusicView {
    Q_OBJECT
  public:
    explicit AudioIconSliderMusicView(QWidget* parent = nullptr)
        : IconSliderMusicView("icVolumeMusic", "icNoVolumeMusic", false, parent) {}
};

}  // namespace vantro
