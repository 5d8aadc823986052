#pragma once

#include <QList>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "Core/Lifetime.h"
#include "Core/ToolType.h"
#include "Flows/Common/Constraint.h"
#include "Flows/RedactorScreen/Views/Music/MusicViewDelegate.h"

namespace vantro {

class AnchorLayout;
class CustomTabBar;
class EffectView;
class RedactorScreenViewModel;
class SpeedControlsView;
class SpeedControlsViewModelImpl;
class UndoButton;
class VideoTimeLineLayer;

// The lower part of the editor: the timeline strip, one of the three tool panels (speed dial,
// effect picker, music panel), the tab bar and the undo button. Inert without a video, hidden
// behind the save screen. Ctrl+Z undoes the shown tab's last stroke, Ctrl+Shift+Z and Ctrl+Y redo
// it; holding Space holds the
// apply button while the speed tab is shown.
class BottomControlsView final : public QWidget, public MusicViewDelegate {
    Q_OBJECT
  public:
    explicit BottomControlsView(std::shared_ptr<RedactorScreenViewModel> viewModel,
                                QWidget* parent = nullptr);
    ~BottomControlsView() override;

    // The music panel, built by its own part of the editor: laid out in its place (hidden until
    // the music tab is chosen), with these controls as its delegate.
    void setMusicView(QWidget* musicView);

    // The undo and redo buttons' actions.
    void tappedOnUndo();
    void tappedOnRedo();

    // MusicViewDelegate
    void musicDidChange(std::optional<std::string> url) override;
    void videoVolumeDidChange(float volume) override;
    void musicVolumeDidChange(float volume) override;
    void openChooseMusic() override;

    VideoTimeLineLayer* timeLine() const { return timeLine_; }
    SpeedControlsView* speedControls() const { return speedControls_; }
    EffectView* effectView() const { return effectView_; }
    QWidget* musicView() const { return musicView_; }
    CustomTabBar* tabBarView() const { return tabBarView_; }
    UndoButton* undoButton() const { return undoButton_; }
    // Shown beside the undo button while the shown tool has a stroke to redo.
    UndoButton* redoButton() const { return redoButton_; }
    const QList<QWidget*>& tabBarViews();
    const std::shared_ptr<RedactorScreenViewModel>& viewModel() const { return viewModel_; }
    const std::shared_ptr<SpeedControlsViewModelImpl>& speedControlsViewModel() const {
        return speedModel_;
    }

    double speedControlsTop() const { return speedControlsTop_; }
    double tabBarHeight() const { return tabBarHeight_; }
    double musicViewHeight() const { return musicViewHeight_; }
    double undoButtonTop() const { return undoButtonTop_; }
    double undoButtonRight() const { return undoButtonRight_; }
    // Whether touches reach the controls (a video is loaded).
    bool isUserInteractionEnabled() const;
    // Whether a speed or an effect is being held right now.
    bool isStrokeOpen() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void adjustToScreen();
    void layOut();
    void bind();
    void switchPanels(ToolType tool);
    void refreshRedo();
    void soundChanged();
    void endStrokesOtherThan(ToolType tool);
    bool handleKey(QKeyEvent* event);
    bool wantsKey(QKeyEvent* event) const;

    VideoTimeLineLayer* timeLine_ = nullptr;
    SpeedControlsView* speedControls_ = nullptr;
    EffectView* effectView_ = nullptr;
    QWidget* musicView_ = nullptr;
    CustomTabBar* tabBarView_ = nullptr;
    UndoButton* undoButton_ = nullptr;
    UndoButton* redoButton_ = nullptr;
    // Children of this view: they live exactly as long as it does.
    QList<QWidget*> tabBarViews_;
    std::shared_ptr<RedactorScreenViewModel> viewModel_;
    std::shared_ptr<SpeedControlsViewModelImpl> speedModel_;
    double speedControlsTop_ = 8;
    double tabBarHeight_ = 49;
    double musicViewHeight_ = 186;
    double undoButtonTop_ = 62;
    double undoButtonRight_ = 12;

    AnchorLayout* layout_ = nullptr;
    ConstraintRef speedControlsSide_ = Constraint::make(0);
    // Space on the speed tab: a tap plays or pauses, a hold (past kSpaceHoldMs) is the apply
    // button. spaceDown_ from the press to the release, spaceHeld_ once the hold began.
    static constexpr int kSpaceHoldMs = 250;
    QTimer* spaceHold_ = nullptr;
    bool spaceDown_ = false;
    bool spaceHeld_ = false;
    Lifetime strokeCloser_;  // its own token: one binding per observer and observable
    Lifetime lifetime_;
};

}  // namespace vantro
