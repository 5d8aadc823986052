#pragma once

#include <QImage>
#include <QLabel>
#include <QWidget>

namespace vantro {

// One tile: the effect's icon (rounded, cropped to fill) over its title.
class EffectCollectionCell final : public QWidget {
    Q_OBJECT
  public:
    EffectCollectionCell(double itemWidth, QWidget* parent = nullptr);

    void setImage(QImage image);
    const QImage& image() const { return image_; }
    QLabel* label() const { return label_; }
    void prepareForReuse();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    double imageSide_;
    QImage image_;
    QLabel* label_;
};

}  // namespace vantro
