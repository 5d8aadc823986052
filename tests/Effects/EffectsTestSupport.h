#pragma once

// Shared pieces of the effect tests: frames with known pixels, rendering, the resource folder,
// the main queue, and a still-image generator stand-in that records what it is asked.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Core/ManualMainQueue.h"
#include "Core/Resources.h"
#include "Imaging/Image.h"
#include "Imaging/PixelBuffer.h"
#include "Imaging/Renderer.h"
#include "Media/ImageGenerator.h"
#include "support/TestMedia.h"

namespace vantro::testing {

// A bitmap filled by a function of the pixel (x right, y up from the bottom row).
inline Image makeFrame(int w, int h, const std::function<std::array<uint8_t, 4>(int, int)>& f) {
    auto p = PixelBuffer::make(w, h);
    for (int row = 0; row < h; ++row) {
        int y = h - 1 - row;
        for (int x = 0; x < w; ++x) {
            auto c = f(x, y);
            std::copy(c.begin(), c.end(), p->row(row) + x * 4);
        }
    }
    return Image::fromPixels(p);
}

inline Image solidFrame(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    return makeFrame(w, h, [=](int, int) { return std::array<uint8_t, 4>{r, g, b, 255}; });
}

// A colourful frame: gradients in every channel, so colour effects change it visibly.
inline Image colourfulFrame(int w, int h) {
    return makeFrame(w, h, [=](int x, int y) {
        return std::array<uint8_t, 4>{static_cast<uint8_t>(255 * x / std::max(1, w - 1)),
                                      static_cast<uint8_t>(255 * y / std::max(1, h - 1)),
                                      static_cast<uint8_t>((x + y) % 256), 255};
    });
}

inline Renderer& testRenderer() {
    static Renderer r(2);
    return r;
}

// The image's (0, 0)–(w, h) part, 8-bit RGBA, top row first.
inline std::shared_ptr<PixelBuffer> renderFrame(const Image& image, int w, int h) {
    return testRenderer().render(image, Rect::make(0, 0, w, h), w, h);
}

// Pixel (x, y) with y up from the bottom.
inline std::array<int, 4> pixelAt(const PixelBuffer& p, int x, int y) {
    const uint8_t* px = p.row(p.height - 1 - y) + x * 4;
    return {px[0], px[1], px[2], px[3]};
}

inline std::string builtResources() {
    return VANTRO_TEST_RESOURCES_DIR;
}

// Installs a manual main queue and the built resource folder for one test; restores both.
class EffectsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setResourcesDirectory(builtResources());
        queue = std::make_shared<ManualMainQueue>();
        setMainQueue(queue);
    }
    void TearDown() override {
        setMainQueue(nullptr);
        setResourcesDirectory(builtResources());
    }
    std::shared_ptr<ManualMainQueue> queue;
};

// Answers every grab with a fixed image and records the times asked for.
class RecordingGenerator final : public ImageGenerator {
  public:
    explicit RecordingGenerator(Image frame) : frame_(std::move(frame)) {}

    void setRequestedTimeToleranceBefore(MediaTime t) override { before = t; }
    void setRequestedTimeToleranceAfter(MediaTime t) override { after = t; }
    void setAppliesPreferredTrackTransform(bool a) override { appliesTransform = a; }
    void setMaximumSize(Size s) override { maximumSize = s; }
    MediaResult<Image> copyImage(MediaTime time, MediaTime* actual) override {
        std::lock_guard lock(mutex);
        times.push_back(time);
        if (actual)
            *actual = time;
        return frame_;
    }
    MediaResult<std::shared_ptr<const PixelBuffer>> copyPixels(MediaTime, MediaTime*) override {
        return MediaError("no bitmaps here");
    }

    std::mutex mutex;
    std::vector<MediaTime> times;
    MediaTime before = MediaTime::invalid(), after = MediaTime::invalid();
    bool appliesTransform = false;
    Size maximumSize;

  private:
    Image frame_;
};

// An asset with one video track of the given size and duration, no file behind it.
inline std::shared_ptr<const Asset> fakeFootageAsset(double seconds, Size size = {1280, 720}) {
    auto track = std::make_shared<AssetTrack>();
    track->trackID = 1;
    track->mediaType = MediaType::video;
    track->naturalSize = size;
    track->timeRange = TimeRange::make(MediaTime::zero(), MediaTime::makeWithSeconds(seconds, 600));
    return std::make_shared<Asset>("fake.mov", MediaTime::makeWithSeconds(seconds, 600),
                                   std::vector<std::shared_ptr<const AssetTrack>>{track},
                                   std::nullopt);
}

}  // namespace vantro::testing
