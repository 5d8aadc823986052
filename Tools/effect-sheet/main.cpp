// vantro-effect-sheet INPUT_VIDEO SECONDS OUT.png
// Renders the frame at SECONDS through every effect (a factory built for the video's display
// size) into one labelled grid: the original first, then the effects in the picker's order.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Core/MainQueue.h"
#include "Core/ManualMainQueue.h"
#include "Core/Resources.h"
#include "Effects/EffectFactory.h"
#include "Imaging/Png.h"
#include "Imaging/Renderer.h"
#include "Imaging/TextImage.h"
#include "Media/Asset.h"
#include "Media/ImageGenerator.h"

using namespace vantro;

namespace {

constexpr int kColumns = 5;
constexpr int kCellLongSide = 384;
constexpr int kLabelHeight = 30;
constexpr int kGap = 8;
constexpr uint8_t kBackground = 24;

// Tries to open the system fonts in turn, since their presence depends on the machine, and falls
// back to a font from the program's resources.
std::string labelFont() {
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}) {
        if (FILE* f = std::fopen(path, "rb")) {
            std::fclose(f);
            return path;
        }
    }
    return resourcePath("vcr-osd", "ttf").value_or("");
}

// Lays a straight-alpha bitmap over `sheet` at (x, y) (top-left origin).
void blit(PixelBuffer& sheet, const PixelBuffer& src, int x0, int y0) {
    // Pixels outside the sheet are skipped, so a long label can run past the edge without writing
    // out of bounds.
    for (int y = 0; y < src.height; ++y) {
        int sy = y0 + y;
        if (sy < 0 || sy >= sheet.height)
            continue;
        for (int x = 0; x < src.width; ++x) {
            int sx = x0 + x;
            if (sx < 0 || sx >= sheet.width)
                continue;
            const uint8_t* s = src.row(y) + x * 4;
            uint8_t* d = sheet.row(sy) + sx * 4;
            int a = s[3];
            // Adding 127 rounds the division to the nearest value: 200 at alpha 128 over 24 gives
            // 28648 / 255, which comes out as 112.
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<uint8_t>((s[c] * a + d[c] * (255 - a) + 127) / 255);
            // The sheet stays opaque whatever alpha the source had.
            d[3] = 255;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: vantro-effect-sheet INPUT_VIDEO SECONDS OUT.png\n");
        return 2;
    }
    char* end = nullptr;
    double seconds = std::strtod(argv[2], &end);
    // Rejects text without a number, trailing characters as in "3s", negative times, and the
    // infinities and NaN that strtod itself accepts.
    if (end == argv[2] || *end != '\0' || !std::isfinite(seconds) || seconds < 0) {
        std::fprintf(stderr, "SECONDS must be a time in seconds, not '%s'\n", argv[2]);
        return 2;
    }
    auto asset = Asset::assetWithURL(argv[1]);
    Size size = asset->displaySize();
    // Written as a negated test so that a NaN size is turned away too.
    if (!(size.width > 0 && size.height > 0)) {
        std::fprintf(stderr, "%s has no video: %s\n", argv[1],
                     asset->error() ? asset->error()->message().c_str() : "");
        return 1;
    }
    auto generator = ImageGenerator::make(asset);
    // Zero tolerance on both sides asks for the frame at the given time, not for a nearby one that
    // may be quicker to decode.
    generator->setRequestedTimeToleranceBefore(MediaTime::zero());
    generator->setRequestedTimeToleranceAfter(MediaTime::zero());
    generator->setAppliesPreferredTrackTransform(true);
    auto frame = generator->copyImage(MediaTime::makeWithSeconds(seconds, 600), nullptr);
    if (!frame) {
        std::fprintf(stderr, "no frame at %g s: %s\n", seconds, frame.error().message().c_str());
        return 1;
    }

    // The queue has to be installed before the factory is built: work posted to the main queue
    // during construction waits there until runPending runs it, ahead of the first effect.
    auto queue = std::make_shared<ManualMainQueue>();
    setMainQueue(queue);
    EffectFactory factory(size.width, size.height);
    queue->runPending();  // the glitch effect's text

    // Scales the longer side to 384 and keeps the proportions: 1920 x 1080 gives k = 0.2 and a
    // cell of 384 x 216. The lower limit of 1 stops a very narrow video from rounding to an empty
    // cell.
    double k = kCellLongSide / std::max(size.width, size.height);
    int cellW = std::max(1, static_cast<int>(std::lround(size.width * k)));
    int cellH = std::max(1, static_cast<int>(std::lround(size.height * k)));
    struct Cell {
        std::string label;
        Image image;
    };
    std::vector<Cell> cells = {{"Original", *frame}};
    for (Effect e : allCases()) {
        std::string label = e == Effect::none ? "None (zoom only)" : title(e);
        // Each effect starts from the same source frame and time, so the results do not build on
        // one another.
        cells.push_back({label, factory.effectFor(e)->apply(*frame, seconds)});
    }
    // Rounds up so that a partly filled last row gets its space: 11 cells need 3 rows.
    int rows = static_cast<int>((cells.size() + kColumns - 1) / kColumns);
    // One gap more than there are columns leaves a border on both sides: with 384 pixel cells this
    // is 5 * 384 + 6 * 8 = 1968.
    int sheetW = kColumns * cellW + (kColumns + 1) * kGap;
    int sheetH = rows * (cellH + kLabelHeight) + (rows + 1) * kGap;
    auto sheet = PixelBuffer::make(sheetW, sheetH);
    for (size_t i = 0; i < sheet->data.size(); ++i)
        sheet->data[i] = i % 4 == 3 ? 255 : kBackground;

    Renderer renderer;
    std::string font = labelFont();
    // Cells are rendered from the video's own rectangle, so the results line up with the original
    // whatever extent an effect returns.
    Rect frameRect = Rect::fromSize(size);
    for (size_t i = 0; i < cells.size(); ++i) {
        int x = kGap + static_cast<int>(i % kColumns) * (cellW + kGap);
        int y = kGap + static_cast<int>(i / kColumns) * (cellH + kLabelHeight + kGap);
        // A cell that cannot be rendered leaves plain background in its place, and the loop goes
        // on to its label.
        if (auto pixels = renderer.render(cells[i].image, frameRect, cellW, cellH))
            blit(*sheet, *pixels, x, y);
        auto text = renderTextImage({cells[i].label}, font, 18, 0, 1, 1, 1, 1);
        if (text) {
            // The extent may be fractional and need not start at 0, so the size is rounded up and
            // the origin is passed on to the renderer.
            Rect e = text->extent();
            int tw = static_cast<int>(std::ceil(e.width)),
                th = static_cast<int>(std::ceil(e.height));
            if (auto label = renderer.render(*text, Rect::make(e.x, e.y, tw, th), tw, th))
                blit(*sheet, *label, x + 4, y + cellH + (kLabelHeight - th) / 2);
        }
    }
    setMainQueue(nullptr);
    if (!writePNG(argv[3], *sheet)) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
