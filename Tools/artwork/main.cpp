// vantro-artwork: the build-time generator of the effects' images and footage.
//   vantro-artwork tints DIR FONT          the tint, texture, frame and label images
//   vantro-artwork footage NAME OUT FFMPEG one overlay movie (snow, lights, space, flare)
//   vantro-artwork icons DIR               the picker's tiles (needs the rest in DIR)
//   vantro-artwork still OUT.png           the still the tiles are made from

#include <tbb/parallel_for.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Canvas.h"
#include "EncoderPipe.h"
#include "FootageScene.h"
#include "Icons.h"
#include "Imaging/Png.h"
#include "Labels.h"
#include "Tints.h"

using namespace vantro::artwork;

namespace {

constexpr int kFootageWidth = 960;
constexpr int kFootageHeight = 540;
constexpr int kFootageFps = 30;
constexpr double kFootageSeconds = 8;

int footage(const std::string& name, const std::string& out, const std::string& ffmpeg) {
    auto scene = FootageScene::make(name, kFootageWidth, kFootageHeight, kFootageSeconds);
    if (!scene) {
        std::fprintf(stderr, "unknown footage %s\n", name.c_str());
        return 2;
    }
    EncoderPipe encoder(ffmpeg, out, kFootageWidth, kFootageHeight, kFootageFps);
    if (!encoder.isOpen()) {
        std::fprintf(stderr, "cannot start %s\n", ffmpeg.c_str());
        return 1;
    }
    const int frames = static_cast<int>(kFootageSeconds * kFootageFps);
    const int batch = 16;
    std::vector<std::vector<uint8_t>> bytes(batch);
    for (int first = 0; first < frames; first += batch) {
        int count = std::min(batch, frames - first);
        tbb::parallel_for(0, count, [&](int i) {
            Canvas canvas(kFootageWidth, kFootageHeight);
            scene->draw(canvas, static_cast<double>(first + i) / kFootageFps);
            canvas.toOpaqueBytes(bytes[i]);
        });
        for (int i = 0; i < count; ++i) {
            if (!encoder.write(bytes[i])) {
                std::fprintf(stderr, "the encoder stopped at frame %d\n", first + i);
                encoder.finish();
                return 1;
            }
        }
    }
    if (!encoder.finish()) {
        std::fprintf(stderr, "ffmpeg failed for %s\n", out.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "tints")
        return writeTints(args[1]) && writeLabels(args[1], args[2]) ? 0 : 1;
    if (args.size() == 4 && args[0] == "footage")
        return footage(args[1], args[2], args[3]);
    if (args.size() == 2 && args[0] == "icons")
        return writeIcons(args[1]) ? 0 : 1;
    if (args.size() == 2 && args[0] == "still")
        return vantro::writePNG(args[1], *iconStill(540)) ? 0 : 1;
    std::fprintf(stderr,
                 "usage: vantro-artwork tints DIR FONT | footage NAME OUT FFMPEG | icons DIR | "
                 "still OUT.png\n");
    return 2;
}
