#pragma once

#include <QImage>
#include <QWidget>

namespace vantro {

// One thumbnail of the strip, filling its box (cropped, never stretched).
class TimeLineThumbnail final : public QWidget {
    Q_OBJECT
  public:
    explicit TimeLineThumbnail(QWidget* parent = nullptr);
    void setImage(QImage image);
    const QImage& image() const { return image_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage image_;
};

}  // namespace vantro
