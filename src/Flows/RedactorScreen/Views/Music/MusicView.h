#pragma once

#include <QWidget>
#include <memory>

#include "Core/Lifetime.h"
#include "Flows/RedactorScreen/Views/Music/MusicViewViewModel.h"
#include "Flows/RedactorScreen/Views/Music/TopMusicListDelegate.h"

namespace vantro {

class AudioIconSliderMusicView;
class MusicSlider;
class MusicViewDelegate;
class TopMusicList;
class TopMusicListViewModelImpl;
class VideoIconSliderMusicView;

// The music tab's panel: the video's and the music's volume sliders with their icons, and the
// strip of top tracks along the bottom. It reports everything to its delegate (the bottom
// controls) and never talks to the engine itself.
class MusicView : public QWidget, public TopMusicListDelegate {
    Q_OBJECT
  public:
    // The strip shows the process's catalogue, SoundProvider::shared().
    explicit MusicView(MusicViewViewModel viewModel, QWidget* parent = nullptr);
    ~MusicView() override;

    // Not owned; the bottom controls set themselves and outlive the panel.
    MusicViewDelegate* delegate = nullptr;

    double musicListHeight = 70;
    double musicListBottom = -7;
    double videoVolumeTop = 32;
    double videoVolumeLeft = 68;
    double videoVolumeRight = -22;
    double musicVolumeTop = 46;
    MusicSlider* const videoVolumeSlider;
    MusicSlider* const musicVolumeSlider;
    VideoIconSliderMusicView* const videoIcon;
    AudioIconSliderMusicView* const audioIcon;
    const std::shared_ptr<TopMusicListViewModelImpl> musicListViewModel;
    TopMusicList* const musicList;
    bool isFirstApplyMusic = true;

    void sliderHandler(MusicSlider* sender);
    void applyFirstMusicVolumes();

    void stopMusic() override;
    void applyMusic(const std::string& url) override;
    void openChooseMusic() override;

  private:
    void layOut();
    void videoDropped();

    MusicViewViewModel viewModel_;
    Lifetime observations_;
};

}  // namespace vantro
