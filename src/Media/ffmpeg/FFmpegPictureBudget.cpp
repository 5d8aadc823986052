#include "Media/ffmpeg/FFmpegPictureBudget.h"

#include "Media/Asset.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace vantro::ff {

namespace {

constexpr int64_t kMaxQueuePictures = 4;

}  // namespace

PictureSlots pictureSlots(int width, int height) {
    const int64_t bytes =
        std::max<int64_t>(1, int64_t{std::max(width, 1)} * std::max(height, 1) * 3 / 2);
    const int64_t fit = kPictureBudgetBytes / bytes;
    PictureSlots s;
    s.queued = static_cast<size_t>(std::clamp<int64_t>((fit - 2) / 3, 1, kMaxQueuePictures));
    s.pool = s.queued + (fit >= 8 ? 2 : 1);
    // At 3840×2160, fit is 5: 2 + 2 + 1 just passes, so pool becomes 3.
    s.reuse = static_cast<int64_t>(2 * s.queued + s.pool + 1) <= fit;
    if (s.reuse)
        ++s.pool;
    return s;
}

std::optional<std::string> pictureRefusal(int width, int height, int64_t memory) {
    const int64_t pixels = int64_t{width} * height;
    char text[200];
    if (pixels > kMaxSourcePixels) {
        std::snprintf(text, sizeof text,
                      "%s%d×%d pixels, more than the %lld million the editor draws",
                      Asset::kPictureTooLarge, width, height,
                      static_cast<long long>(kMaxSourcePixels / 1000000));
        return std::string(text);
    }
    if (memory > 0 && pixels * kBytesPerSourcePixel > memory) {
        std::snprintf(text, sizeof text,
                      "%s%d×%d pixels, too large to edit in this machine's %.1f GB of "
                      "memory",
                      Asset::kPictureTooLarge, width, height, static_cast<double>(memory) / 1e9);
        return std::string(text);
    }
    return std::nullopt;
}

int64_t physicalMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? int64_t{pages} * pageSize : 0;
}

namespace {

int threadsWithin(int64_t budget, int64_t bytesPerThread, int wanted) {
    const int64_t fit = budget / std::max<int64_t>(1, bytesPerThread);
    return static_cast<int>(std::clamp<int64_t>(fit, 1, std::max(1, wanted)));
}

}  // namespace

int budgetedEncoderThreads(int width, int height, int cores) {
    return threadsWithin(kEncoderThreadBudgetBytes, int64_t{width} * height * 6, cores);
}

int budgetedDecoderThreads(int width, int height, int wanted) {
    return threadsWithin(kDecoderThreadBudgetBytes, int64_t{width} * height * 3, wanted);
}

}  // namespace vantro::ff
