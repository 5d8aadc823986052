#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace vantro {

// The round undo button at the upper right of the bottom controls.
class UndoButton final : public QAbstractButton {
    Q_OBJECT
  public:
    explicit UndoButton(QWidget* parent = nullptr);

    // The active image and enabled exactly when ENABLED.
    void refresh(bool enabled);
    bool showsActiveImage() const { return showsActive_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double imageSide_;
    QPixmap activeImage_;
    QPixmap inactiveImage_;
    bool showsActive_ = false;
};

}  // namespace vantro
