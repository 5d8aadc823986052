#pragma once

#include <QMargins>

namespace vantro {

// The strip's one row of tiles: item size by screen height, 10 points between items, and the
// insets of the tracks' section and of the "More" section.
struct TopMusicListLayout {
    double itemWidth;
    double itemHeight;
    double itemSpacing = 10;

    // The sizes for the main screen's height.
    static TopMusicListLayout current();
    // Left and right inset of section 0 (the tracks) and section 1 ("More").
    static QMarginsF tracksInsets();
    static QMarginsF moreInsets();
};

}  // namespace vantro
