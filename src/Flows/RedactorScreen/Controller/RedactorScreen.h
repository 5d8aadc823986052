#pragma once

#include <QPointer>
#include <QShortcut>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Lifetime.h"
#include "Engine/Draft.h"

#include <QFileDialog>
#include <QShortcut>

namespace vantro {

class AddVideoView;
class DraftKeeper;
class DraftListView;
class BottomControlsView;
class Asset;
class HelpView;
class MessageView;
class NavBarView;
class PlayerView;
class ExportSheetView;
class RedactorScreenViewModel;
class SaveView;
class SpinnerView;
class UserDefaults;
class VideoItemProvider;

// The editor screen: the preview, the bottom controls, the save screen, the navigation bar, the
// add-video screen and the loading spinner stacked in that order; it opens the video picker,
// receives the picked (or dropped) video and hands it to the editing session.
class RedactorScreen final : public QWidget {
    Q_OBJECT

  public:
    static constexpr const char* kWasShowedHelpViewKey = "wasShowedHelpView";
    // The folder the open dialog starts in: where the last video was picked.
    static constexpr const char* kLastVideoFolderKey = "lastVideoFolder";
    QString pickerFolder() const;
    // The notes' English sources; shown through tr().
    static constexpr const char* kUnusableFileMessage =
        QT_TR_NOOP("This file can't be opened as a video");
    static constexpr const char* kWaitForSaveMessage =
        QT_TR_NOOP("Wait until the video is saved, then open the next one.");
    // Screens presented over the editor (the music list); may give nothing.
    using ScreenMaker = std::function<QWidget*()>;

    RedactorScreen(std::shared_ptr<RedactorScreenViewModel> viewModel,
                   std::shared_ptr<UserDefaults> defaults, QWidget* parent = nullptr);
    ~RedactorScreen() override;

    const std::shared_ptr<RedactorScreenViewModel>& viewModel() const { return viewModel_; }
    bool prefersStatusBarHidden() const { return true; }
    // Builds the views and installs the bindings, once (the screen's view loading).
    void loadViewIfNeeded();
    bool isViewLoaded() const { return viewLoaded_; }
    void setMusicListScreenMaker(ScreenMaker maker) { musicListScreenMaker_ = std::move(maker); }
    // The keeper of the session's drafts (before the views are built): the add-video screen then
    // lists the recent drafts, and a video that has one asks whether to continue it.
    void setDraftKeeper(std::shared_ptr<DraftKeeper> keeper);
    const std::shared_ptr<DraftKeeper>& draftKeeper() const { return draftKeeper_; }
    // Opens the draft's video and puts the draft back into the session.
    void continueDraft(const Draft& draft);

    // The picker's answer: no result closes it; the first result's video goes to the session.
    void didFinishPicking(std::vector<std::shared_ptr<VideoItemProvider>> results);
    // A file from the command line or dropped on the window takes the picker's way.
    void openFile(const std::string& path);
    void openPhotoPicker();
    void showMessage(const QString& text, int durationMs = 3500);
    // Whether an export is running (the window asks before it closes).
    bool isSaving() const;

    QFileDialog* picker() const { return picker_; }
    double bottomControlsHeight() const { return bottomControlsHeight_; }
    PlayerView* playerView() const { return playerView_; }
    BottomControlsView* bottomControlsView() const { return bottomControlsView_; }
    SaveView* saveView() const { return saveView_; }
    NavBarView* navBarView() const { return navBarView_; }
    AddVideoView* addVideoView() const { return addVideoView_; }
    DraftListView* draftListView() const { return draftListView_; }
    SpinnerView* spinnerView() const { return spinnerView_; }
    HelpView* helpView() const;
    MessageView* messageView() const { return messageView_; }
    // The options shown before a save (opened by the save button and Ctrl+S); none when closed.
    ExportSheetView* exportSheet() const;
    void openExportSheet();

  protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void buildViews();
    void bind();
    void installShortcuts();
    void handOver(std::shared_ptr<Asset> asset);
    // WHY, when given, follows the message (a picture too large to edit names its size).
    void pickFailed(const std::string& why = {});
    // A picked file with sound but no picture: offered as the open video's music.
    void offerAsMusic(const std::string& path);
    void layMusic(const std::string& path);
    void offerDraft(const std::string& video);
    void showHelpView();
    void presentFullScreen(QWidget* screen);
    void setBackground(bool onSaveScreen);
    void updateWindowTitle();
    void saveShortcut();

    std::shared_ptr<RedactorScreenViewModel> viewModel_;
    std::shared_ptr<UserDefaults> defaults_;
    QPointer<QFileDialog> picker_;
    double bottomControlsHeight_ = 278;
    ScreenMaker musicListScreenMaker_;
    bool viewLoaded_ = false;
    PlayerView* playerView_ = nullptr;
    BottomControlsView* bottomControlsView_ = nullptr;
    SaveView* saveView_ = nullptr;
    NavBarView* navBarView_ = nullptr;
    AddVideoView* addVideoView_ = nullptr;
    DraftListView* draftListView_ = nullptr;
    std::shared_ptr<DraftKeeper> draftKeeper_;
    std::optional<Draft> pendingDraft_;  // continued once its video is open
    SpinnerView* spinnerView_ = nullptr;
    MessageView* messageView_ = nullptr;
    QPointer<HelpView> helpView_;
    QPointer<ExportSheetView> exportSheet_;
    QShortcut* playShortcut_ = nullptr;
    Lifetime lifetime_;
    Lifetime draftsLifetime_;  // its own token: one binding per observer and observable
};

}  // namespace vantro
