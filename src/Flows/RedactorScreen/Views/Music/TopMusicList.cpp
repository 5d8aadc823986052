#include "Flows/RedactorScreen/Views/Music/TopMusicList.h"

#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "Flows/Common/Accessibility.h"
#include "Flows/Common/RovingFocus.h"
#include "Flows/RedactorScreen/Views/Music/MusicMessage.h"
#include "Flows/RedactorScreen/Views/Music/TopMusicListCell.h"
#include "Flows/RedactorScreen/Views/Music/TopMusicListCellMore.h"
#include "Flows/RedactorScreen/Views/Music/TopMusicListDelegate.h"
#include "Flows/RedactorScreen/Views/Music/TopMusicListViewModel.h"
#include "Music/Sound.h"

namespace vantro {

TopMusicList::TopMusicList(std::shared_ptr<TopMusicListViewModel> model, QWidget* parent)
    : QScrollArea(parent),
      viewModel(std::move(model)),
      layout(TopMusicListLayout::current()),
      content_(new QWidget),
      more_(new TopMusicListCellMore(layout.itemWidth, layout.itemHeight, content_)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    // The tiles take the focus, not the row.
    setFocusPolicy(Qt::NoFocus);
    Accessibility::setRole(this, QAccessible::List, tr("Music tracks"));
    roving_ = new RovingFocus(
        Qt::Horizontal,
        [this] {
            QList<QWidget*> items;
            for (size_t i = 0; i < shown_; ++i)
                items.append(cells_[i]);
            items.append(more_);
            return items;
        },
        this);
    setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: white; }");
    content_->setAutoFillBackground(true);
    QPalette palette = content_->palette();
    palette.setColor(QPalette::Window, Qt::white);
    content_->setPalette(palette);
    viewport()->setPalette(palette);
    setWidget(content_);
    connect(more_, &TopMusicListCellMore::tapped, this, &TopMusicList::tappedMore);

    QPointer<TopMusicList> self(this);
    viewModel->sounds().bind(observations_, true, {kNew},
                             [self](const std::vector<std::shared_ptr<Sound>>&, ObservableOptions) {
                                 if (self)
                                     self->reloadData();
                             });
    viewModel->needScrollToFirst().bind(observations_, true, {kNew},
                                        [self](const bool& scroll, ObservableOptions) {
                                            if (self && scroll)
                                                self->horizontalScrollBar()->setValue(0);
                                        });
    viewModel->failureMessage().bind(
        observations_, true, {kNew},
        [self](const std::optional<std::string>& text, ObservableOptions) {
            if (self && text)
                MusicMessage::show(self->parentWidget() ? self->parentWidget() : self.data(),
                                   QString::fromStdString(*text));
        });
    viewModel->sounds() = viewModel->topSounds();
}

std::vector<TopMusicListCell*> TopMusicList::visibleCells() const {
    return std::vector<TopMusicListCell*>(cells_.begin(), cells_.begin() + shown_);
}

void TopMusicList::reloadData() {
    const auto& sounds = viewModel->sounds().value();
    const QMarginsF tracks = TopMusicListLayout::tracksInsets();
    const QMarginsF moreInsets = TopMusicListLayout::moreInsets();
    double x = tracks.left();
    for (size_t i = 0; i < sounds.size(); ++i) {
        TopMusicListCell* cell = nullptr;
        if (i < cells_.size()) {
            cell = cells_[i];
            cell->prepareForReuse();
        } else {
            cell = new TopMusicListCell(layout.itemWidth, layout.itemHeight, content_);
            connect(cell, &TopMusicListCell::tapped, this, [this, cell] { tappedTrack(cell); });
            cells_.push_back(cell);
        }
        cell->sound = sounds[i];
        cell->configure();
        cell->move(static_cast<int>(std::round(x)), 0);
        cell->show();
        x += layout.itemWidth + (i + 1 < sounds.size() ? layout.itemSpacing : 0);
    }
    for (size_t i = sounds.size(); i < cells_.size(); ++i) {
        cells_[i]->prepareForReuse();
        cells_[i]->hide();
    }
    shown_ = sounds.size();
    x += tracks.right() + moreInsets.left();
    more_->move(static_cast<int>(std::round(x)), 0);
    x += layout.itemWidth + moreInsets.right();
    content_->resize(static_cast<int>(std::ceil(x)), static_cast<int>(layout.itemHeight));
    roving_->refresh();
}

void TopMusicList::tappedTrack(TopMusicListCell* cell) {
    if (cell->sound)
        viewModel->select(cell->sound);
}

void TopMusicList::tappedMore() {
    // The music is taken away and the playing track loses its playing state before the full list
    // opens.
    if (auto* delegate = viewModel->topMusicListDelegate())
        delegate->stopMusic();
    viewModel->returnPlayingToDownloaded();
    viewModel->openMore();
}

void TopMusicList::wheelEvent(QWheelEvent* event) {
    // A mouse wheel scrolls the row sideways.
    QPoint delta = event->angleDelta();
    // A sideways delta wins over a vertical one. A usual wheel notch of 120 moves the row by 60
    // pixels; the scroll bar clamps the result to its range.
    int step = delta.x() != 0 ? delta.x() : delta.y();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step / 2);
    event->accept();
}

}  // namespace vantro
