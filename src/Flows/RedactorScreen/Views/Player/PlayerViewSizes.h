#pragma once

namespace vantro {

// Layout limits of the preview for the current screen, in points.
struct PlayerViewSizes {
    double maxHeightH = 335;       // largest preview height, landscape-shaped layout
    double maxWidthH = 0;          // width in landscape-shaped layout: the screen's width
    double maxHeightV = 403;       // preview height, portrait layout
    double maxWidthV = 250;        // largest preview width, portrait layout
    double topH = 102;             // top of the preview, landscape-shaped layout
    double topV = 34;              // top, portrait layout
    double saveVedticalDif = 1.0;  // scale of a portrait preview on the save screen
    double saveCenterY = 0;        // vertical centre of the preview on the save screen

    // The row for the main screen's height.
    static PlayerViewSizes forMainScreen();
};

}  // namespace vantro
