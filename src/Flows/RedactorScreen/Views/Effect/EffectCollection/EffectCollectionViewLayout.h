#pragma once

#include <QRectF>
#include <QSizeF>

namespace vantro {

// The row's flow layout: square icons with their title under them, side by side, scrolling
// horizontally. Sizes follow the screen's height.
class EffectCollectionViewLayout {
  public:
    EffectCollectionViewLayout();

    double itemWidth = 56;
    double itemSpacing = 13;
    double insetsLeft = 12;

    QSizeF itemSize() const { return {itemWidth, itemWidth + 14}; }
    QRectF frameOfItem(int index) const;
    double contentWidth(int count) const;
    // The item whose frame holds POINT (content coordinates), or −1.
    int indexAt(QPointF point, int count) const;
};

}  // namespace vantro
