#pragma once

#include <QScrollArea>
#include <memory>
#include <vector>

#include "Core/Lifetime.h"
#include "Flows/RedactorScreen/Views/Music/TopMusicListLayout.h"

namespace vantro {

class TopMusicListCell;
class TopMusicListCellMore;
class RovingFocus;
class TopMusicListViewModel;

// The horizontally scrolling row of track tiles followed by "More". Cells are kept and reused
// when the tracks change.
class TopMusicList : public QScrollArea {
    Q_OBJECT
  public:
    explicit TopMusicList(std::shared_ptr<TopMusicListViewModel> viewModel,
                          QWidget* parent = nullptr);

    const std::shared_ptr<TopMusicListViewModel> viewModel;
    const TopMusicListLayout layout;

    // The track cells shown now, in order (tests and the tour find tiles through it).
    std::vector<TopMusicListCell*> visibleCells() const;
    TopMusicListCellMore* moreCell() const { return more_; }

    void reloadData();

  protected:
    void wheelEvent(QWheelEvent* event) override;

  private:
    void tappedTrack(TopMusicListCell* cell);
    void tappedMore();

    Lifetime observations_;
    QWidget* content_;
    std::vector<TopMusicListCell*> cells_;
    size_t shown_ = 0;
    TopMusicListCellMore* more_;
    RovingFocus* roving_;
};

}  // namespace vantro
