#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vantro::ff {

// Pictures in flight between the export's threads — the decoded ones queued for rendering, the
// rendered ones queued for the encoder, and the pool those are drawn into — share one budget in
// bytes, so that a large frame size means fewer pictures in flight rather than more memory.
// 64 MB holds the most useful four a queue at 1080p (3 MB a 4:2:0 picture), one at 4K (12 MB)
// and the minimum at 8K (50 MB), where the encoder's own reference pictures (about 150 MB each)
// dominate anyway.
constexpr int64_t kPictureBudgetBytes = int64_t{64} << 20;

struct PictureSlots {
    size_t queued = 1;   // each of the two queues
    size_t pool = 2;     // rendered pictures: those queued, the one drawing (+ the one encoding)
    bool reuse = false;  // one more kept to hand a repeated picture over again
};

// The slots for width × height pictures: (decoded + rendered + pool) within the budget, at least
// one each; at the minimum, drawing waits for the picture being encoded.
PictureSlots pictureSlots(int width, int height);

// The largest source picture the editor takes: the renderer draws at most 2^26 pixels, and preview
// plus export keep several pictures of the source size in flight, about 100 bytes a source pixel
// (measured at 4K and 8K), which must fit in the machine's memory.
constexpr int64_t kMaxSourcePixels = int64_t{1} << 26;
constexpr int64_t kBytesPerSourcePixel = 100;
// Why a width × height source cannot be edited with MEMORY bytes (0: unknown); nothing when it can.
std::optional<std::string> pictureRefusal(int width, int height, int64_t memory);
// The machine's physical memory in bytes; 0 when unknown.
int64_t physicalMemory();

// Encoder and decoder threads each keep pictures of their own: x264 about six bytes a pixel per
// thread (its planes, half-size copies and look-ahead), a frame-threaded decoder about three (its
// picture and references). Their number follows a memory budget as well as the cores: at 1080p
// every core counts, at 8K three do (an 8K export on 15 cores peaked at 6.0 GB with a thread
// per core, at 3.4 GB with three, in the same time).
constexpr int64_t kEncoderThreadBudgetBytes = int64_t{640} << 20;
constexpr int64_t kDecoderThreadBudgetBytes = int64_t{256} << 20;
int budgetedEncoderThreads(int width, int height, int cores);
int budgetedDecoderThreads(int width, int height, int wanted);

}  // namespace vantro::ff
