#include "Flows/RedactorScreen/Views/Music/MusicView.h"

#include <QPointer>

#include "Core/RedactorMediator.h"
#include "Flows/Common/AnchorLayout.h"
#include "Flows/Common/ScreenTable.h"
#include "Flows/RedactorScreen/Views/Music/AudioIconSliderMusicView.h"
#include "Flows/RedactorScreen/Views/Music/MusicSlider.h"
#include "Flows/RedactorScreen/Views/Music/MusicViewDelegate.h"
#include "Flows/RedactorScreen/Views/Music/TopMusicList.h"
#include "Flows/RedactorScreen/Views/Music/TopMusicListViewModelImpl.h"
#include "Flows/RedactorScreen/Views/Music/VideoIconSliderMusicView.h"
#include "Music/SoundProvider.h"

namespace vantro {
namespace {

constexpr double kIconSide = 36;
constexpr double kIconGap = 10;

// The six layout values of one screen height.
struct PanelLayout {
    double musicListHeight, musicListBottom, videoVolumeTop, videoVolumeLeft, videoVolumeRight,
        musicVolumeTop;
};

}  // namespace

MusicView::MusicView(MusicViewViewModel viewModel, QWidget* parent)
    : QWidget(parent),
      videoVolumeSlider(new MusicSlider(0, 0.5f)),
      musicVolumeSlider(new MusicSlider(1, 0.0f)),
      videoIcon(new VideoIconSliderMusicView),
      audioIcon(new AudioIconSliderMusicView),
      musicListViewModel(
          TopMusicListViewModelImpl::create(viewModel.redactorMediator, SoundProvider::shared())),
      musicList(new TopMusicList(musicListViewModel)),
      viewModel_(std::move(viewModel)) {
    setAttribute(Qt::WA_TranslucentBackground);
    videoVolumeSlider->setAccessibleName(tr("Video volume"));
    musicVolumeSlider->setAccessibleName(tr("Music volume"));
    layOut();
    musicListViewModel->setTopMusicListDelegate(this);
    for (MusicSlider* slider : {videoVolumeSlider, musicVolumeSlider}) {
        connect(slider, &MusicSlider::valueChanged, this,
                [this, slider](float) { sliderHandler(slider); });
    }
    QPointer<MusicView> self(this);
    viewModel_.redactorMediator->videoAsset.bind(
        observations_, true, {kNew},
        [self](const std::shared_ptr<Asset>& asset, ObservableOptions) {
            if (self && !asset)
                self->videoDropped();
        });
}

MusicView::~MusicView() {
    // The view model is shared with the list widget, so it can live longer than this object and
    // must not keep a pointer to it as its delegate.
    musicListViewModel->setTopMusicListDelegate(nullptr);
}

void MusicView::layOut() {
    // Right and bottom values are negative when they point inwards, so they are negated for the
    // anchors below: a videoVolumeRight of -34 becomes a right margin of 34. The last row is the
    // fallback and equals the defaults in the header.
    PanelLayout l = screenValue<PanelLayout>({{667, {80, -12, 30, 81, -34, 48}},
                                              {736, {80, -12, 30, 82, -36, 48}},
                                              {812, {80, -16, 30, 81, -34, 48}},
                                              {844, {80, -16, 35, 81, -34, 53}},
                                              {896, {92, -16, 40, 82, -36, 54}},
                                              {926, {92, -16, 50, 82, -36, 55}}},
                                             {70, -7, 32, 68, -22, 46});
    musicListHeight = l.musicListHeight;
    musicListBottom = l.musicListBottom;
    videoVolumeTop = l.videoVolumeTop;
    videoVolumeLeft = l.videoVolumeLeft;
    videoVolumeRight = l.videoVolumeRight;
    musicVolumeTop = l.musicVolumeTop;

    auto* anchors = new AnchorLayout(this);
    anchors->addWidget(musicList, Anchors()
                                      .withLeft(0)
                                      .withRight(0)
                                      .withBottom(-musicListBottom)
                                      .withHeight(musicListHeight));
    const double sliderHeight = MusicSlider::kHeight;
    anchors->addWidget(videoVolumeSlider, Anchors()
                                              .withTop(videoVolumeTop)
                                              .withLeft(videoVolumeLeft)
                                              .withRight(-videoVolumeRight)
                                              .withHeight(sliderHeight));
    // The music slider's top lies musicVolumeTop below the video slider's vertical centre.
    const double musicTop = videoVolumeTop + sliderHeight / 2 + musicVolumeTop;
    // In the row for 812 the music slider starts at 30 + 15.5 + 48 = 93.5.
    anchors->addWidget(musicVolumeSlider, Anchors()
                                              .withTop(musicTop)
                                              .withLeft(videoVolumeLeft)
                                              .withRight(-videoVolumeRight)
                                              .withHeight(sliderHeight));
    const double iconLeft = videoVolumeLeft - kIconGap - kIconSide;
    // Negative, because the icon is taller than the slider: (31 - 36) / 2 = -2.5. The icon thus
    // starts 2.5 above its slider and both share one vertical centre.
    const double iconInset = (sliderHeight - kIconSide) / 2;
    anchors->addWidget(videoIcon, Anchors()
                                      .withLeft(iconLeft)
                                      .withTop(videoVolumeTop + iconInset)
                                      .withWidth(kIconSide)
                                      .withHeight(kIconSide));
    anchors->addWidget(audioIcon, Anchors()
                                      .withLeft(iconLeft)
                                      .withTop(musicTop + iconInset)
                                      .withWidth(kIconSide)
                                      .withHeight(kIconSide));
}

void MusicView::sliderHandler(MusicSlider* sender) {
    bool video = sender->tag() == 0;
    IconSliderMusicView* icon = video ? static_cast<IconSliderMusicView*>(videoIcon)
                                      : static_cast<IconSliderMusicView*>(audioIcon);
    // The icon goes off at exactly zero, and it is switched before the delegate check so that it
    // follows the thumb without a delegate too.
    icon->showOn(sender->value() != 0.0f);
    if (!delegate)
        return;
    if (video)
        delegate->videoVolumeDidChange(sender->value());
    else
        delegate->musicVolumeDidChange(sender->value());
}

// Turns the sound over from the video to the music. Values set through setValue() are not
// reported, so sliderHandler() does not run here; the icons and the delegate have to be told by
// hand, with the same numbers.
void MusicView::applyFirstMusicVolumes() {
    videoVolumeSlider->setValue(0.0f, true);
    musicVolumeSlider->setValue(1.0f, true);
    videoIcon->showOn(false);
    audioIcon->showOn(true);
    if (delegate) {
        delegate->videoVolumeDidChange(0.0f);
        delegate->musicVolumeDidChange(1.0f);
    }
}

void MusicView::stopMusic() {
    if (delegate)
        delegate->musicDidChange(std::nullopt);
}

void MusicView::applyMusic(const std::string& url) {
    // The first track applied in this panel's life also switches the volumes, and does so before
    // the track itself is announced. Later tracks leave the sliders where the user put them.
    if (isFirstApplyMusic) {
        applyFirstMusicVolumes();
        isFirstApplyMusic = false;
    }
    if (delegate)
        delegate->musicDidChange(url);
}

void MusicView::openChooseMusic() {
    if (delegate)
        delegate->openChooseMusic();
}

// Puts the sliders back to their starting values, without animation, and has the music removed.
// The strip's view model is told separately, since musicDidChange() goes to the panel's delegate
// and not to the strip.
void MusicView::videoDropped() {
    videoVolumeSlider->setValue(0.5f, false);
    musicVolumeSlider->setValue(0.0f, false);
    if (delegate)
        delegate->musicDidChange(std::nullopt);
    musicListViewModel->cancelPendingSelection();
    musicListViewModel->returnPlayingToDownloaded();
}

}  // namespace vantro
