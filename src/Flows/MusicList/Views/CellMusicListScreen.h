#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "Core/Lifetime.h"
#include "Flows/Common/Constraint.h"
#include "Music/SoundState.h"

class QLabel;
class QPushButton;

namespace Ui {
class CellMusicListScreen;
}

namespace vantro {

class CellMusicListScreenDelegate;
class CellMusicListScreenViewModel;
class CircularProgressView;
class Sound;
class MusicImageView;

// One catalogue track in the music list: the state button (download, play, pause, or the ring
// while downloading), the title and length, and "Use". Loaded from "CellMusicListScreen.ui".
class CellMusicListScreen : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kRowHeight = 64;
    static constexpr const char* kReuseIdentifier = "CellMusicListScreen";

    explicit CellMusicListScreen(QWidget* parent = nullptr);
    ~CellMusicListScreen() override;

    MusicImageView* statusTrack = nullptr;
    QPushButton* statusTrackView = nullptr;
    QLabel* nameLabel = nullptr;
    QLabel* albumLabel = nullptr;
    CircularProgressView* progressView = nullptr;
    QPushButton* useButton = nullptr;
    ConstraintRef useButtonRight;
    std::vector<ConstraintRef> progressSideSizes;
    CellMusicListScreenDelegate* cellDelegate = nullptr;  // the screen; not owned
    const std::shared_ptr<CellMusicListScreenViewModel> viewModel;

    void drawState(SoundState state);
    void tapOnTrackView();
    void tapOnUseButton();
    void prepareForReuse();
    // The use button's opacity: 0.5 while it is disabled.
    double useButtonAlpha() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void setUp();
    void showSound(const std::shared_ptr<Sound>& sound);

    std::unique_ptr<Ui::CellMusicListScreen> ui_;
    Lifetime observations_;
    std::shared_ptr<Sound> observed_;  // the track whose state and progress this row watches
};

}  // namespace vantro
