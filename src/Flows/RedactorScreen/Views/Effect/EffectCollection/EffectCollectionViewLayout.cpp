/*
 * Works out where the tiles of a single row lie, how wide the row is and which tile a point hits,
 * all from three sizes chosen at construction.
 */
#include "Flows/RedactorScreen/Views/Effect/EffectCollection/EffectCollectionViewLayout.h"

#include <cmath>

#include "Flows/Common/ScreenTable.h"

namespace vantro {

namespace {
struct Row {
    double itemWidth, itemSpacing, insetsLeft;
};
}  // namespace

EffectCollectionViewLayout::EffectCollectionViewLayout() {
    // The members' initial values are already set here and go in as the fallback row.
    const Row row = screenValue<Row>({{667, {66, 10, 16}},
                                      {736, {76, 10, 16}},
                                      {812, {66, 10, 16}},
                                      {844, {66, 10, 16}},
                                      {896, {76, 10, 16}},
                                      {926, {76, 10, 16}}},
                                     {itemWidth, itemSpacing, insetsLeft});
    itemWidth = row.itemWidth;
    itemSpacing = row.itemSpacing;
    insetsLeft = row.insetsLeft;
}

QRectF EffectCollectionViewLayout::frameOfItem(int index) const {
    return {insetsLeft + index * (itemWidth + itemSpacing), 0, itemSize().width(),
            itemSize().height()};
}

double EffectCollectionViewLayout::contentWidth(int count) const {
    if (count <= 0)
        return 2 * insetsLeft;
    // There is one gap fewer than tiles: three tiles of 66 with gaps of 10 and insets of 16 need
    // 32 + 198 + 20 = 250.
    return 2 * insetsLeft + count * itemWidth + (count - 1) * itemSpacing;
}

int EffectCollectionViewLayout::indexAt(QPointF point, int count) const {
    for (int i = 0; i < count; ++i) {
        if (frameOfItem(i).contains(point))
            return i;
    }
    // Points in a gap, in the insets or below the tiles hit nothing.
    return -1;
}

}  // namespace vantro
