#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Lifetime.h"
#include "Flows/MusicList/Views/CellMusicListScreenDelegate.h"

class QScrollArea;
class QVBoxLayout;
class QPropertyAnimation;

namespace vantro {

class CellMusicListScreen;
class RovingFocus;
class FileCellMusicListScreen;
class MusicListViewModel;
class TopBarMusicListScreen;

// The full music list, presented over the editor: every catalogue track that is not in the
// strip, each with download, preview and "Use", and a first row that takes an audio file from
// disk. One preview plays at a time; closing or taking a track ends it.
class MusicListScreen : public QWidget, public CellMusicListScreenDelegate {
    Q_OBJECT
  public:
    // Asks the user for an audio file and reports the chosen path (nothing when cancelled).
    using FileChooser = std::function<void(
        QWidget* parent, std::function<void(std::optional<std::string> path)> chosen)>;

    explicit MusicListScreen(QWidget* parent = nullptr);
    ~MusicListScreen() override;

    std::shared_ptr<MusicListViewModel> viewModel;  // set by the builder
    double topBarHeight = 64;
    TopBarMusicListScreen* const topBar;
    QScrollArea* const tableView;
    // The open-file dialog by default; tests give their own.
    FileChooser fileChooser;

    // Shows the screen over all of HOST, sliding up from the bottom when animated. A screen that
    // is given a parent and shown without this presents itself over the parent, animated.
    void present(QWidget* host, bool animated);
    // Slides the screen away when animated, then deletes it; dismissed() tells when it has gone.
    void dismiss(bool animated);

    AudioPlayer* player() const override { return player_.get(); }
    void playPreview(const std::string& url) override;
    void useSound(const std::shared_ptr<Sound>& sound) override;
    void showMessage(const std::string& text) override;

    // The top bar's close: ends the preview, returns previewing rows to ready, dismisses.
    void closeScreen();
    // The "From a file…" row.
    void chooseFile();
    // Applies an audio file as a track taken from the list; any other file gets a note and
    // changes nothing. Returns whether it was taken.
    bool useFile(const std::string& path);

    // The rows shown now (tests and the tour find them through these).
    std::vector<CellMusicListScreen*> visibleCells() const;
    FileCellMusicListScreen* fileCell() const { return fileCell_; }

  signals:
    void dismissed();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void viewDidLoad();
    void viewWillAppear();
    void reloadData();
    void returnPreviewingRows();

    std::shared_ptr<AudioPlayer> player_;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    FileCellMusicListScreen* fileCell_ = nullptr;
    std::vector<CellMusicListScreen*> cells_;
    size_t shown_ = 0;
    RovingFocus* roving_ = nullptr;  // the rows are one Tab stop; Up and Down move among them
    QWidget* host_ = nullptr;
    QPropertyAnimation* slide_ = nullptr;
    bool presented_ = false;
    bool dismissing_ = false;
    Lifetime observations_;
};

}  // namespace vantro
