#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Imaging/Geometry.h"
#include "Imaging/Image.h"
#include "Media/Asset.h"
#include "Media/ImageGenerator.h"

namespace vantro {

// The footage of an overlay effect: the asset, its duration and the still-image generators that
// grab its frames (zero tolerances, preferred transform applied). Preview and export may ask at the
// same time for far-apart times; each caller takes the idle generator whose last time lies just
// before its own, so both keep decoding forward instead of seeking on every frame. Thread-safe.
class FootageFrames {
  public:
    using GeneratorMaker =
        std::function<std::shared_ptr<ImageGenerator>(const std::shared_ptr<const Asset>&)>;

    // The resource footage NAME.mov; a missing file gives footage without video.
    static std::shared_ptr<FootageFrames> openResource(const std::string& name, Size frameSize);

    // frameSize: the effect's frame; footage larger than needed to cover it is grabbed smaller.
    FootageFrames(std::shared_ptr<const Asset> asset, Size frameSize, GeneratorMaker makeGenerator);

    const std::shared_ptr<const Asset>& asset() const { return asset_; }
    double duration() const { return duration_; }
    // False when the file is missing or unreadable: the effect then leaves frames untouched.
    bool hasVideo() const { return hasVideo_; }

    // The frame shown at `seconds` (time scale 600); nothing when it cannot be produced.
    std::optional<Image> frameAt(double seconds) const;

    static constexpr size_t kMaxGenerators = 3;

  private:
    struct Slot {
        std::shared_ptr<ImageGenerator> generator;
        double lastSeconds = -1;
        bool busy = false;
        uint64_t lastUse = 0;
    };
    std::shared_ptr<ImageGenerator> makeConfiguredGenerator() const;
    size_t acquire(double seconds) const;
    void release(size_t index, double seconds) const;

    std::shared_ptr<const Asset> asset_;
    double duration_ = 0;
    bool hasVideo_ = false;
    Size maximumSize_;
    GeneratorMaker makeGenerator_;

    mutable std::mutex mutex_;
    mutable std::condition_variable idle_;
    mutable std::vector<Slot> slots_;
    mutable uint64_t useCounter_ = 0;
    // Generators being made outside the lock; they count against the limit already.
    mutable size_t making_ = 0;
};

}  // namespace vantro
