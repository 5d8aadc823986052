#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace vantro {

// One Tab stop for a row or column of items (tiles, list rows): Tab lands on the current item,
// the arrow keys of the row's direction and Home/End move among the items, and an item that
// takes the focus otherwise (a click) becomes the current one. Items scroll into view as they
// take the focus.
class RovingFocus final : public QObject {
    Q_OBJECT
  public:
    using Items = std::function<QList<QWidget*>()>;

    RovingFocus(Qt::Orientation orientation, Items items, QObject* parent);

    // Call after the items change (built, reused, shown or hidden).
    void refresh();
    QWidget* current() const { return current_; }
    // Makes ITEM the one Tab lands on, without moving the focus.
    void setCurrent(QWidget* item) { makeCurrent(item); }
    // Moves the focus to item INDEX of the items shown now.
    void focusItem(int index);

  signals:
    void currentChanged(QWidget* item);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QList<QWidget*> shownItems() const;
    void makeCurrent(QWidget* item);

    Qt::Orientation orientation_;
    Items items_;
    QPointer<QWidget> current_;
};

}  // namespace vantro
