// PNG artwork and frames are read back from files: any bytes give a picture or nothing.
#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "Imaging/Png.h"

using namespace vantro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::MemoryFile file;
    auto pixels = readPNG(file.write(data, size));
    if (pixels && (pixels->width <= 0 || pixels->height <= 0))
        __builtin_trap();
    return 0;
}
