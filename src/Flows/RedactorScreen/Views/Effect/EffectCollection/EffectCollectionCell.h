#pragma once

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace vantro {

// One tile: the effect's icon (rounded, cropped to fill) over its title. The title may be wider
// than the icon, into the room between the tiles (TITLEWIDTH in all, centred under the icon): it
// is drawn by the cell's parent, beside it, and a title still too long is drawn smaller.
class EffectCollectionCell final : public QWidget {
    Q_OBJECT
  public:
    EffectCollectionCell(double itemWidth, double titleWidth, QWidget* parent = nullptr);
    ~EffectCollectionCell() override;

    void setTitle(const QString& title);
    void setImage(QImage image);
    const QImage& image() const { return image_; }
    QLabel* label() const { return label_; }
    void prepareForReuse();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void placeTitle();

    double imageSide_;
    double titleWidth_;
    QImage image_;
    QPointer<QLabel> label_;
};

}  // namespace vantro
