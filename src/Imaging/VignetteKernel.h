#pragma once

namespace vantro::imaging {

// One output row's vignette: pixel i (0 ... count − 1) has its centre at (first + i + ½, py) and
// maps to (du, dv) = map(centre) − centre of the vignette; its colour is multiplied by
// max(0, 1 − intensity · (falloff · (du² + dv²))^power) and kept at most its alpha.
struct VignetteRow {
    double a = 1, b = 0, c = 0, d = 0, tx = 0, ty = 0;  // output pixel centre → image
    double centerX = 0, centerY = 0;
    double falloff = 0, intensity = 0, power = 1;
    double py = 0.5;
};

// Applies the row's vignette to `count` premultiplied RGBA pixels in place.
void vignettePixels(const VignetteRow& row, int first, int count, float* pixels);

}  // namespace vantro::imaging
