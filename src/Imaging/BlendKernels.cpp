#include "Imaging/BlendKernels.h"

#include <algorithm>

namespace vantro::imaging {

// Premultiplied colour C and alpha α of the foreground (s) and background (b), per the PDF / W3C
// compositing model that Core Image's blend filters follow:
//   screen     C = Cs + Cb − Cs·Cb                                     α = αs + αb − αs·αb
//   multiply   C = Cs·(1 − αb) + Cb·(1 − αs) + Cs·Cb                   α = αs + αb − αs·αb
//   lighten    C = max(Cs·αb, Cb·αs) + Cs·(1 − αb) + Cb·(1 − αs)       α = αs + αb − αs·αb
//   darken     C = min(Cs·αb, Cb·αs) + Cs·(1 − αb) + Cb·(1 − αs)       α = αs + αb − αs·αb
//   atop       C = Cs·αb + Cb·(1 − αs)                                 α = αb
//   minimum    C = min(Cs, Cb)                                         α = min(αs, αb)
//   maximum    C = max(Cs, Cb)                                         α = max(αs, αb)
namespace {

template <typename F>
void perPixel(const float* fg, float* bg, int count, F&& f) {
    for (int i = 0; i < count; ++i)
        f(fg + 4 * i, bg + 4 * i);
}

}  // namespace

void blendPixels(BlendKind kind, const float* fg, float* bg, int count) {
    switch (kind) {
        case BlendKind::Screen:
            for (int i = 0; i < 4 * count; ++i)
                bg[i] = fg[i] + bg[i] - fg[i] * bg[i];
            return;
        case BlendKind::Multiply:
            perPixel(fg, bg, count, [](const float* s, float* b) {
                float as = s[3], ab = b[3];
                for (int c = 0; c < 3; ++c)
                    b[c] = s[c] * (1 - ab) + b[c] * (1 - as) + s[c] * b[c];
                b[3] = as + ab - as * ab;
            });
            return;
        case BlendKind::Lighten:
            perPixel(fg, bg, count, [](const float* s, float* b) {
                float as = s[3], ab = b[3];
                for (int c = 0; c < 3; ++c)
                    b[c] = std::max(s[c] * ab, b[c] * as) + s[c] * (1 - ab) + b[c] * (1 - as);
                b[3] = as + ab - as * ab;
            });
            return;
        case BlendKind::Darken:
            perPixel(fg, bg, count, [](const float* s, float* b) {
                float as = s[3], ab = b[3];
                for (int c = 0; c < 3; ++c)
                    b[c] = std::min(s[c] * ab, b[c] * as) + s[c] * (1 - ab) + b[c] * (1 - as);
                b[3] = as + ab - as * ab;
            });
            return;
        case BlendKind::SourceAtop:
            perPixel(fg, bg, count, [](const float* s, float* b) {
                float as = s[3], ab = b[3];
                for (int c = 0; c < 3; ++c)
                    b[c] = s[c] * ab + b[c] * (1 - as);
            });
            return;
        case BlendKind::Minimum:
            for (int i = 0; i < 4 * count; ++i)
                bg[i] = std::min(fg[i], bg[i]);
            return;
        case BlendKind::Maximum:
            for (int i = 0; i < 4 * count; ++i)
                bg[i] = std::max(fg[i], bg[i]);
            return;
    }
}

}  // namespace vantro::imaging
