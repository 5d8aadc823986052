/*
 * Picks the track strip's tile size and section margins from tables keyed by screen height, with a
 * fallback value for each.
 */
#include "Flows/RedactorScreen/Views/Music/TopMusicListLayout.h"

#include <utility>

#include "Flows/Common/ScreenTable.h"

namespace vantro {
namespace {

double edgeInset() {
    return screenValue<double>({{568, 12}}, 16);
}

}  // namespace

TopMusicListLayout TopMusicListLayout::current() {
    using Size = std::pair<double, double>;
    auto [w, h] = screenValue<Size>({{667, {66, 80}},
                                     {736, {66, 80}},
                                     {812, {66, 80}},
                                     {844, {66, 80}},
                                     {896, {76, 92}},
                                     {926, {76, 92}}},
                                    {56, 70});
    // itemSpacing isn't given here and so keeps its default of 10.
    return TopMusicListLayout{w, h};
}

QMarginsF TopMusicListLayout::tracksInsets() {
    return QMarginsF(edgeInset(), 0, 0, 0);
}

QMarginsF TopMusicListLayout::moreInsets() {
    // The left 10 matches itemSpacing, so "More" stands as far from the last track as tiles do
    // from each other.
    return QMarginsF(10, 0, edgeInset(), 0);
}

}  // namespace vantro
