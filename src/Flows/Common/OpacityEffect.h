#pragma once

#include <QGraphicsOpacityEffect>

namespace vantro {

// An opacity effect that always draws its widget through a picture. Qt's own draws a fully
// opaque widget straight onto the painter, and inside the desktop window's graphics view (the
// screen is a proxy widget there) that draws nothing: a button at opacity 1 vanished.
class OpacityEffect final : public QGraphicsOpacityEffect {
  public:
    explicit OpacityEffect(QObject* parent = nullptr) : QGraphicsOpacityEffect(parent) {}

  protected:
    void draw(QPainter* painter) override;
};

}  // namespace vantro
