/*
 * Reads and writes PNG files as RGBA bytes through libpng's simplified API, whose state is
 * released by a guard object on return. Reading checks the header's dimensions before allocating;
 * writing checks that the buffer covers the picture, then writes a neighbouring file and renames
 * it over the target.
 */
#include "Imaging/Png.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace vantro {

namespace {

// Larger files are refused instead of allocating for them.
constexpr png_uint_32 kMaxSide = 16384;
// At four bytes each this is 256 MiB. It binds before the side limit does: 16384 × 4096 just
// passes, 16384 × 16384 does not.
constexpr uint64_t kMaxPixels = uint64_t{1} << 26;

// Frees libpng's state for a simplified-API image on every path out.
struct PngImage {
    png_image image{};
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
    // A copy would free the same libpng state twice.
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
};

}  // namespace

std::shared_ptr<PixelBuffer> readPNG(const std::string& path) {
    PngImage png;
    if (!png_image_begin_read_from_file(&png.image, path.c_str()))
        return nullptr;
    png_uint_32 w = png.image.width, h = png.image.height;
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || uint64_t{w} * h > kMaxPixels)
        return nullptr;
    // Has to follow the header read, which fills in the file's own format; this asks for
    // conversion to RGBA.
    png.image.format = PNG_FORMAT_RGBA;
    auto pixels = PixelBuffer::make(static_cast<int>(w), static_cast<int>(h));
    if (!png_image_finish_read(&png.image, nullptr, pixels->data.data(), pixels->stride, nullptr))
        return nullptr;
    return pixels;
}

bool writePNG(const std::string& path, const PixelBuffer& pixels) {
    // The last row needs no padding: 10 pixels wide, stride 64 and 3 rows need 2 × 64 + 40 = 168
    // bytes.
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.stride < pixels.width * 4 ||
        pixels.data.size() < static_cast<size_t>(pixels.stride) * (pixels.height - 1) +
                                 static_cast<size_t>(pixels.width) * 4)
        return false;
    PngImage png;
    png.image.width = static_cast<png_uint_32>(pixels.width);
    png.image.height = static_cast<png_uint_32>(pixels.height);
    png.image.format = PNG_FORMAT_RGBA;
    // Written beside the target and renamed into place, so a reader never sees half a file.
    std::string partial = path + ".partial";
    if (!png_image_write_to_file(&png.image, partial.c_str(), 0, pixels.data.data(), pixels.stride,
                                 nullptr)) {
        std::remove(partial.c_str());
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace vantro
