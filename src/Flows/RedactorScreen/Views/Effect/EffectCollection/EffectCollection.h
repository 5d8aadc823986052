#pragma once

#include <QPointF>
#include <QScrollArea>
#include <QString>
#include <QTimer>
#include <memory>
#include <utility>
#include <vector>

#include "Core/LatestWorker.h"

#include "Flows/RedactorScreen/Views/Effect/EffectCollection/EffectCollectionViewLayout.h"

namespace vantro {

class EffectCollectionCell;
class RovingFocus;
class EffectCollectionViewModel;

// The row of effect tiles. Holding the pointer still on a tile for 0.5 s applies its effect until
// the button is let go; a press that moves first drags the row instead. The wheel scrolls it.
class EffectCollection final : public QScrollArea {
    Q_OBJECT
  public:
    enum class PressState { began, ended };

    explicit EffectCollection(std::shared_ptr<EffectCollectionViewModel> viewModel,
                              QWidget* parent = nullptr);

    static constexpr int minimumPressDurationMs = 500;
    static constexpr double allowableMovement = 10;

    const std::shared_ptr<EffectCollectionViewModel>& viewModel() const { return viewModel_; }
    const EffectCollectionViewLayout& layout() const { return layout_; }
    int numberOfItems() const;
    const std::vector<EffectCollectionCell*>& cells() const { return cells_; }
    // The long press's action, with the touch point in this row's viewport coordinates.
    void longPress(PressState state, QPointF point);
    bool isHolding() const { return holding_; }
    // Ends a hold whatever the pointer does next.
    void endHold();
    // The tile the keyboard is on (Tab lands there; the arrows move it).
    EffectCollectionCell* currentCell() const;
    // Whether every tile has its picture: they are read after the row is built, off the main
    // thread.
    bool artworkLoaded() const { return artworkPending_ == 0; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    bool cellKey(EffectCollectionCell* cell, QKeyEvent* event);
    void loadArtwork(std::vector<std::pair<size_t, QString>> artwork);

    std::shared_ptr<EffectCollectionViewModel> viewModel_;
    RovingFocus* roving_ = nullptr;
    bool keyHold_ = false;  // Enter or Space is holding the focused tile
    EffectCollectionViewLayout layout_;
    std::vector<EffectCollectionCell*> cells_;
    QTimer holdTimer_;
    QPointF pressPoint_;
    QPointF touchPoint_;
    int pressScroll_ = 0;
    bool pressed_ = false;
    bool dragging_ = false;
    bool holding_ = false;
    int artworkPending_ = 0;
    // Last: the reading ends (and its thread is joined) before the tiles go.
    LatestWorker artworkWorker_;
};

}  // namespace vantro
