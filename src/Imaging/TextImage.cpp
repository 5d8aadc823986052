/*
 * Draws lines of text with FreeType into one bitmap and returns it as an image. Each line is first
 * laid out into glyph coverage maps, which gives the bitmap's width; the height comes from the
 * font's metrics and the line count. Only then is the bitmap allocated and the glyphs copied in,
 * line by line. Unusable sizes, a font that fails to load and oversized results give no image.
 */
#include "Imaging/TextImage.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vantro {

namespace {

constexpr double kMaxPixelSize = 1024;
// 16,777,216 pixels, or 64 MiB at four bytes each.
constexpr int64_t kMaxPixels = int64_t{1} << 24;
constexpr size_t kMaxLines = 256;

struct FtLibrary {
    FT_Library handle = nullptr;
    FtLibrary() {
        if (FT_Init_FreeType(&handle))
            handle = nullptr;
    }
    ~FtLibrary() {
        if (handle)
            FT_Done_FreeType(handle);
    }
    FtLibrary(const FtLibrary&) = delete;
    FtLibrary& operator=(const FtLibrary&) = delete;
};

// A face belongs to its library and must be released before it. Declaring the face after the
// library ensures this, as locals are destroyed in reverse order.
struct FtFace {
    FT_Face handle = nullptr;
    FtFace(FT_Library lib, const std::string& path) {
        if (FT_New_Face(lib, path.c_str(), 0, &handle))
            handle = nullptr;
    }
    ~FtFace() {
        if (handle)
            FT_Done_Face(handle);
    }
    FtFace(const FtFace&) = delete;
    FtFace& operator=(const FtFace&) = delete;
};

// Code points of a UTF-8 string; malformed bytes become U+FFFD.
std::vector<uint32_t> codePoints(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A stray continuation byte, or a sequence that would run past the end, costs one byte and
        // gives one replacement character.
        if (extra < 0 || (extra > 0 && i + static_cast<size_t>(extra) >= s.size())) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits. For C3 A9, C3 & 0x1F is 3, and (3 << 6) |
        // 0x29 gives 0xE9.
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            ok = ok && (cc >> 6) == 2;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // After a broken sequence, reading resumes at the next byte, so a valid character right
        // behind it is not swallowed.
        i += ok ? extra + 1 : 1;
    }
    return out;
}

struct Glyph {
    int left = 0, top = 0;  // in the line's box, y down from its top
    int width = 0, rows = 0;
    std::vector<uint8_t> coverage;
};

struct Line {
    int width = 0;
    std::vector<Glyph> glyphs;
};

Line layOut(FT_Face face, const std::string& text, int ascender) {
    Line line;
    // The pen counts in 1/64 pixel, so fractions of kerning and advance add up along the line
    // instead of being rounded for each glyph.
    long pen = 0;  // 26.6
    FT_UInt previous = 0;
    int inkRight = 0;
    for (uint32_t cp : codePoints(text)) {
        FT_UInt index = FT_Get_Char_Index(face, cp);
        if (previous && index && FT_HAS_KERNING(face)) {
            FT_Vector k;
            if (!FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &k))
                pen += k.x;
        }
        previous = index;
        // A glyph that fails to load is skipped and does not move the pen.
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER))
            continue;
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        Glyph g;
        g.left = static_cast<int>(pen >> 6) + slot->bitmap_left;
        // bitmap_top is measured upwards from the baseline. With ascender 20 and bitmap_top 15,
        // the glyph starts 5 rows below the line's top.
        g.top = ascender - slot->bitmap_top;
        g.width = static_cast<int>(bm.width);
        g.rows = static_cast<int>(bm.rows);
        // Glyphs without grey pixels, such as spaces, are not stored but still advance the pen.
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && g.width > 0 && g.rows > 0) {
            g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
            for (int y = 0; y < g.rows; ++y) {
                // Rows in the slot are pitch bytes apart, which may differ from the width. The
                // copy is needed because the next load reuses the slot.
                const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
                std::copy(src, src + g.width,
                          g.coverage.begin() + static_cast<ptrdiff_t>(y) * g.width);
            }
            inkRight = std::max(inkRight, g.left + g.width);
            line.glyphs.push_back(std::move(g));
        }
        pen += slot->advance.x;
    }
    // The advance is rounded up: 130/64 becomes 3 pixels. A last glyph whose ink reaches beyond
    // its advance widens the line so it is not cut off.
    line.width = std::max(static_cast<int>((pen + 63) >> 6), inkRight);
    return line;
}

}  // namespace

std::optional<Image> renderTextImage(const std::vector<std::string>& lines,
                                     const std::string& fontPath, double pixelSize, double lineGap,
                                     float r, float g, float b, float a) {
    if (lines.empty() || lines.size() > kMaxLines || !std::isfinite(pixelSize) ||
        !(pixelSize > 0) || pixelSize > kMaxPixelSize)
        return std::nullopt;
    if (!std::isfinite(lineGap) || lineGap < 0)
        lineGap = 0;
    FtLibrary library;
    if (!library.handle)
        return std::nullopt;
    FtFace face(library.handle, fontPath);
    // At 72 dpi one point is one pixel, and the size is in 1/64 units: 12.5 becomes 800. The zero
    // width means the same as the height.
    if (!face.handle ||
        FT_Set_Char_Size(face.handle, 0, static_cast<FT_F26Dot6>(pixelSize * 64), 72, 72))
        return std::nullopt;
    const FT_Size_Metrics& m = face.handle->size->metrics;
    int ascender = static_cast<int>((m.ascender + 63) >> 6);
    // The descender is negative below the baseline, so subtracting it adds its depth.
    int lineHeight = std::max(1, static_cast<int>((m.ascender - m.descender + 63) >> 6));
    int gap = static_cast<int>(std::lround(std::min(lineGap, kMaxPixelSize)));

    std::vector<Line> laidOut;
    int width = 0;
    for (const std::string& text : lines) {
        laidOut.push_back(layOut(face.handle, text, ascender));
        width = std::max(width, laidOut.back().width);
    }
    int height =
        lineHeight * static_cast<int>(lines.size()) + gap * static_cast<int>(lines.size() - 1);
    // The product is taken in 64 bits so that it cannot overflow before the comparison.
    if (width <= 0 || int64_t{width} * height > kMaxPixels)
        return std::nullopt;

    auto unit = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); };
    const uint8_t cr = static_cast<uint8_t>(std::lround(unit(r) * 255));
    const uint8_t cg = static_cast<uint8_t>(std::lround(unit(g) * 255));
    const uint8_t cb = static_cast<uint8_t>(std::lround(unit(b) * 255));
    const float alpha = unit(a);

    auto pixels = PixelBuffer::make(width, height);
    for (size_t li = 0; li < laidOut.size(); ++li) {
        int lineTop = static_cast<int>(li) * (lineHeight + gap);
        for (const Glyph& glyph : laidOut[li].glyphs) {
            for (int y = 0; y < glyph.rows; ++y) {
                int py = lineTop + glyph.top + y;
                // Ink outside the line's own box is dropped, so a tall glyph cannot spill into the
                // gap or a neighbouring line.
                if (py < lineTop || py >= lineTop + lineHeight || py >= height)
                    continue;
                uint8_t* row = pixels->row(py);
                for (int x = 0; x < glyph.width; ++x) {
                    int px = glyph.left + x;
                    if (px < 0 || px >= width)
                        continue;
                    auto cover = static_cast<uint8_t>(std::lround(
                        glyph.coverage[static_cast<size_t>(y) * glyph.width + x] * alpha));
                    uint8_t* p = row + static_cast<ptrdiff_t>(px) * 4;
                    // Where glyphs overlap, the stronger coverage wins rather than the sum. The
                    // colour is stored unscaled and only alpha carries coverage.
                    if (cover > p[3]) {
                        p[0] = cr;
                        p[1] = cg;
                        p[2] = cb;
                        p[3] = cover;
                    }
                }
            }
        }
    }
    return Image::fromPixels(std::move(pixels));
}

}  // namespace vantro
