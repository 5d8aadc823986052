#pragma once

#include <cstdint>
#include <vector>

#include "Imaging/Geometry.h"
#include "Imaging/PlanarPicture.h"
#include "Imaging/RasterSampler.h"

namespace vantro::imaging {

// Renders a planar picture under an axis-aligned mapping straight into 4:2:0 planes, without
// colours in between: luma is sampled bilinearly like the RGBA path samples each channel, and
// each chroma sample takes the kernel that path ends up with (each source chroma sample spread
// over its 2 × 2 pixels, sampled bilinearly, then averaged over the output's 2 × 2 pixels), so
// both give the same pictures within rounding. Fixed point: weights in 1/16384, levels in 1/128.
struct PlanarTables {
    // A quarter turn: output rows run down the source's columns and output columns along its
    // rows; "columns" below are then source rows.
    bool turned = false;
    ColumnTable luma;  // per output column
    // Per output chroma column: the first source chroma column and four weights in 1/16384
    // for the columns from there on, packed in pairs (first of each pair in the low half).
    std::vector<int32_t> chromaBase;
    std::vector<int32_t> chromaWeights01, chromaWeights23;
    int lumaFirst = 0, lumaLast = 0;      // source columns the rows need
    int chromaFirst = 0, chromaLast = 0;  // source chroma columns the rows need
};

// Whether the planar resampler can render `picture` under `map` (output pixel centres → image
// space): a picture in the encoder's colours (BT.709, limited range), axis-aligned or a quarter
// turn, at most a 2:1 shrink each way.
bool planarResampling(const PlanarPicture& picture, const AffineTransform& map);

PlanarTables makePlanarTables(const PlanarPicture& picture, const AffineTransform& map, int width);

struct PlanarScratch {
    std::vector<int16_t> row;
};

// Output rows `first` and first + 1 (0 = top; one row when `y1` is null, the last row of an odd
// height) of a width × height output, and their chroma row.
void resamplePlanarRows(const PlanarPicture& picture, const AffineTransform& map,
                        const PlanarTables& tables, int width, int height, int first, uint8_t* y0,
                        uint8_t* y1, uint8_t* u, uint8_t* v, PlanarScratch& scratch);

}  // namespace vantro::imaging
