#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace vantro {

// The round undo button at the upper right of the bottom controls; the redo button beside it is
// the same arrow, mirrored.
class UndoButton final : public QAbstractButton {
    Q_OBJECT
  public:
    enum class Direction { undo, redo };
    explicit UndoButton(QWidget* parent = nullptr, Direction direction = Direction::undo);

    // The active image and enabled exactly when ENABLED.
    void refresh(bool enabled);
    bool showsActiveImage() const { return showsActive_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Direction direction_;
    double imageSide_;
    QPixmap activeImage_;
    QPixmap inactiveImage_;
    bool showsActive_ = false;
};

}  // namespace vantro
