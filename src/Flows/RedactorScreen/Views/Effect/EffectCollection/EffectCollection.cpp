#include "Flows/RedactorScreen/Views/Effect/EffectCollection/EffectCollection.h"
#include "Flows/Common/EngineTexts.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "Core/Console.h"
#include "Core/MainQueue.h"
#include "Core/Resources.h"
#include "Effects/Effect.h"
#include "Flows/Common/Accessibility.h"
#include "Flows/Common/KeyboardFocus.h"
#include "Flows/Common/RovingFocus.h"
#include "Flows/RedactorScreen/Views/Effect/EffectCollection/EffectCollectionCell.h"
#include "Flows/RedactorScreen/Views/Effect/EffectCollection/EffectCollectionViewModel.h"

namespace vantro {

EffectCollection::EffectCollection(std::shared_ptr<EffectCollectionViewModel> viewModel,
                                   QWidget* parent)
    : QScrollArea(parent), viewModel_(std::move(viewModel)), artworkWorker_("effect artwork") {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
    // The tiles take the focus, not the row.
    setFocusPolicy(Qt::NoFocus);
    Accessibility::setRole(this, QAccessible::List, tr("Effects"));
    viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    const QSizeF item = layout_.itemSize();
    const int count = numberOfItems();
    std::vector<std::pair<size_t, QString>> artwork;  // tile, picture
    content->setFixedSize(static_cast<int>(std::ceil(layout_.contentWidth(count))),
                          static_cast<int>(std::ceil(item.height())));
    for (int i = 0; i < count; ++i) {
        const Effect effect = selectableEffects()[static_cast<size_t>(i)];
        // A title may take the room between the tiles, but for a pixel either side.
        auto* cell = new EffectCollectionCell(layout_.itemWidth,
                                              layout_.itemWidth + layout_.itemSpacing - 2, content);
        cell->setGeometry(layout_.frameOfItem(i).toRect());
        if (auto name = iconName(effect)) {
            if (auto path = resourcePath(*name, "png"))
                artwork.emplace_back(cells_.size(), QString::fromStdString(*path));
        }
        cell->setTitle(EngineTexts::effectTitle(effect));
        Accessibility::setRole(cell, QAccessible::ListItem, cell->label()->text());
        cell->setAccessibleDescription(tr("Hold to paint this effect while the video plays"));
        KeyboardFocus::setTakesActivationKeys(cell);
        cell->installEventFilter(this);
        cells_.push_back(cell);
    }
    roving_ = new RovingFocus(
        Qt::Horizontal,
        [this] {
            QList<QWidget*> items;
            for (auto* c : cells_)
                items.append(c);
            return items;
        },
        this);
    roving_->refresh();
    setWidget(content);
    viewport()->installEventFilter(this);
    holdTimer_.setSingleShot(true);
    holdTimer_.setInterval(minimumPressDurationMs);
    connect(&holdTimer_, &QTimer::timeout, this,
            [this] { longPress(PressState::began, touchPoint_); });
    loadArtwork(std::move(artwork));
}

// Decoding the tiles' pictures takes longer than the rest of the editor's first screen, which
// does not show them (the speed tab is the first one): they are read on a thread of their own and
// each is handed to its tile on the main thread.
void EffectCollection::loadArtwork(std::vector<std::pair<size_t, QString>> artwork) {
    artworkPending_ = static_cast<int>(artwork.size());
    if (artwork.empty())
        return;
    QPointer<EffectCollection> self(this);
    artworkWorker_.replace([self,
                            artwork = std::move(artwork)](const std::atomic<bool>& cancelled) {
        for (const auto& [tile, path] : artwork) {
            if (cancelled)
                return;
            QImage image(path);
            if (image.isNull())
                consoleLog("The effect tile picture " + path.toStdString() + " could not be read");
            mainQueue().async([self, tile, image = std::move(image)]() mutable {
                if (!self)
                    return;
                self->cells_[tile]->setImage(std::move(image));
                --self->artworkPending_;
            });
        }
    });
}

int EffectCollection::numberOfItems() const {
    return static_cast<int>(selectableEffects().size());
}

void EffectCollection::longPress(PressState state, QPointF point) {
    if (state == PressState::began) {
        holding_ = true;
        const QPointF inContent = point + QPointF(horizontalScrollBar()->value(), 0);
        const int index = layout_.indexAt(inContent, numberOfItems());
        if (index < 0) {
            consoleLog("No effect tile under the press");
            return;
        }
        viewModel_->startApplyingEffect(index);
    } else {
        holding_ = false;
        viewModel_->stopApplyingEffect();
    }
}

EffectCollectionCell* EffectCollection::currentCell() const {
    return static_cast<EffectCollectionCell*>(roving_->current());
}

// Enter or Space held on a focused tile holds it, as a press of the pointer held still would.
bool EffectCollection::cellKey(EffectCollectionCell* cell, QKeyEvent* event) {
    if (!KeyboardFocus::isActivationKey(event))
        return false;
    if (event->isAutoRepeat())
        return true;
    if (event->type() == QEvent::KeyPress) {
        if (pressed_ || keyHold_ || holding_)
            return true;
        keyHold_ = true;
        touchPoint_ =
            QPointF(cell->geometry().center()) - QPointF(horizontalScrollBar()->value(), 0);
        pressPoint_ = touchPoint_;
        holdTimer_.start();
        return true;
    }
    if (!keyHold_)
        return true;
    keyHold_ = false;
    holdTimer_.stop();
    if (holding_)
        longPress(PressState::ended, touchPoint_);
    return true;
}

void EffectCollection::hideEvent(QHideEvent*) {
    // The row going away in the middle of a hold (tab switch, save screen) ends the stroke.
    endHold();
}

void EffectCollection::endHold() {
    holdTimer_.stop();
    keyHold_ = false;
    pressed_ = false;
    dragging_ = false;
    if (holding_)
        longPress(PressState::ended, pressPoint_);
}

bool EffectCollection::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        for (auto* cell : cells_) {
            if (cell == watched)
                return cellKey(cell, static_cast<QKeyEvent*>(event));
        }
    }
    if (event->type() == QEvent::FocusOut && keyHold_) {
        for (auto* cell : cells_) {
            if (cell == watched)
                endHold();  // the focus left mid-hold: the key's release will not come here
        }
    }
    if (watched != viewport())
        return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton)
                return false;
            pressed_ = true;
            dragging_ = false;
            pressPoint_ = e->position();
            touchPoint_ = pressPoint_;
            pressScroll_ = horizontalScrollBar()->value();
            holdTimer_.start();
            return true;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (!pressed_)
                return false;
            const QPointF d = e->position() - pressPoint_;
            if (holdTimer_.isActive() && std::hypot(d.x(), d.y()) > allowableMovement) {
                holdTimer_.stop();
                dragging_ = true;
            }
            if (holdTimer_.isActive())
                touchPoint_ = e->position();  // where the hold will be recognised
            if (dragging_)
                horizontalScrollBar()->setValue(pressScroll_ - static_cast<int>(d.x()));
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton || !pressed_)
                return false;
            pressed_ = false;
            dragging_ = false;
            holdTimer_.stop();
            if (holding_)
                longPress(PressState::ended, e->position());
            return true;
        }
        case QEvent::Wheel: {
            auto* e = static_cast<QWheelEvent*>(event);
            const int delta = e->angleDelta().x() != 0 ? e->angleDelta().x() : e->angleDelta().y();
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta / 2);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace vantro
