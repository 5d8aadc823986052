/*
 * Grabs still frames from a footage asset through a small pool of generators. frameAt reserves a
 * slot with acquire, decodes without holding the lock, and returns the slot with release. A slot's
 * busy flag gives one caller sole use of its generator, while mutex_ guards the slots and the
 * counters. The asset, duration and size limit are fixed once the constructor ends, so they are
 * read without the lock.
 */
#include "Effects/FootageFrames.h"

#include <cmath>

#include "Core/Resources.h"
#include "Effects/FilterSteps.h"

namespace vantro {

namespace {

// The largest footage size worth decoding: the footage scaled to just cover the frame, never
// larger than the footage itself.
Size maximumSizeFor(const Asset& asset, Size frame) {
    Size footage = asset.displaySize();
    if (!effects::isUsableFrameSize(footage) || !effects::isUsableFrameSize(frame))
        return {};
    // The larger ratio makes both sides cover the frame: 3840 × 2160 footage for a 1920 × 1080
    // frame gives 0.5 and a limit of 1920 × 1080. At 1 or more the empty size is returned, meaning
    // no limit.
    double k = std::max(frame.width / footage.width, frame.height / footage.height);
    if (!(k < 1))
        return {};
    // Rounding up keeps a fractional size from falling short of the frame.
    return {std::ceil(footage.width * k), std::ceil(footage.height * k)};
}

}  // namespace

std::shared_ptr<FootageFrames> FootageFrames::openResource(const std::string& name,
                                                           Size frameSize) {
    std::string path = resourcePath(name, "mov").value_or("");
    std::shared_ptr<const Asset> asset = Asset::assetWithURL(path);
    return std::make_shared<FootageFrames>(
        std::move(asset), frameSize,
        [](const std::shared_ptr<const Asset>& a) { return ImageGenerator::make(a); });
}

FootageFrames::FootageFrames(std::shared_ptr<const Asset> asset, Size frameSize,
                             GeneratorMaker makeGenerator)
    : asset_(std::move(asset)), makeGenerator_(std::move(makeGenerator)) {
    if (asset_) {
        duration_ = asset_->durationSeconds();
        // A zero duration makes footageTimeLooping pass the time through unchanged.
        if (!std::isfinite(duration_) || duration_ < 0)
            duration_ = 0;
        hasVideo_ = asset_->firstTrack(MediaType::video) != nullptr;
        maximumSize_ = maximumSizeFor(*asset_, frameSize);
    }
    // The first generator is made at once, so hasVideo_ stays true only if one could be made.
    // acquire depends on this: with no slot and no way to make one, it would wait forever.
    if (hasVideo_) {
        if (auto generator = makeConfiguredGenerator())
            slots_.push_back({std::move(generator), -1, false});
        else
            hasVideo_ = false;
    }
}

// Reads only fields that are fixed after construction, which lets acquire call it with the lock
// released.
std::shared_ptr<ImageGenerator> FootageFrames::makeConfiguredGenerator() const {
    if (!makeGenerator_)
        return nullptr;
    auto generator = makeGenerator_(asset_);
    if (!generator)
        return nullptr;
    generator->setRequestedTimeToleranceBefore(MediaTime::zero());
    generator->setRequestedTimeToleranceAfter(MediaTime::zero());
    generator->setAppliesPreferredTrackTransform(true);
    if (maximumSize_.width > 0)
        generator->setMaximumSize(maximumSize_);
    return generator;
}

// Returns the index of a slot already marked busy; the caller must pass it to release. Slots are
// never removed, so the index stays valid. With idle slots last used at 2 s and 8 s, a request for
// 5 s takes the first, while one for 1 s fits neither and gets a new generator if there is room.
size_t FootageFrames::acquire(double seconds) const {
    std::unique_lock lock(mutex_);
    bool mayGrow = true;
    for (;;) {
        // Best: the idle generator last used at or just before the time (it reuses its frame or
        // decodes forward). Otherwise a new generator while there is room, so that another
        // caller's cursor is left where it is; otherwise the least recently used idle one.
        size_t none = slots_.size();
        // The slot count serves as "not found", since it is never a valid index.
        size_t best = none;
        size_t oldest = none;
        for (size_t i = 0; i < slots_.size(); ++i) {
            const Slot& s = slots_[i];
            if (s.busy)
                continue;
            if (s.lastSeconds <= seconds &&
                (best == none || s.lastSeconds > slots_[best].lastSeconds))
                best = i;
            if (oldest == none || s.lastUse < slots_[oldest].lastUse)
                oldest = i;
        }
        size_t chosen = best;
        if (chosen == none && mayGrow && slots_.size() + making_ < kMaxGenerators) {
            // The place is reserved before unlocking. With two slots and one generator in the
            // making, another thread sees three and cannot exceed the limit.
            ++making_;
            lock.unlock();
            auto generator = makeConfiguredGenerator();
            lock.lock();
            --making_;
            if (generator) {
                slots_.push_back({std::move(generator), -1, true, ++useCounter_});
                return slots_.size() - 1;
            }
            // Room came free: anyone waiting may grow or pick again.
            idle_.notify_all();
            // Stops this call from trying again after a failure; it now settles for an idle slot
            // or waits. The scan restarts because the slots may have changed while the lock was
            // released.
            mayGrow = false;
            continue;
        }
        if (chosen == none)
            chosen = oldest;
        if (chosen != none) {
            slots_[chosen].busy = true;
            slots_[chosen].lastUse = ++useCounter_;
            return chosen;
        }
        // Waiting releases the lock, and every wake-up leads to a fresh scan, so a spurious one or
        // a slot taken by someone else does no harm.
        idle_.wait(lock);
    }
}

// Records the requested time, even after a failed grab, for later calls of acquire to compare
// with.
void FootageFrames::release(size_t index, double seconds) const {
    {
        std::lock_guard lock(mutex_);
        slots_[index].busy = false;
        slots_[index].lastSeconds = seconds;
    }
    idle_.notify_one();
}

std::optional<Image> FootageFrames::frameAt(double seconds) const {
    if (!hasVideo_ || !std::isfinite(seconds))
        return std::nullopt;
    // A scale of 600 puts frames at 24, 25 and 30 per second on whole ticks: 25, 24 and 20 each.
    MediaTime time = MediaTime::makeWithSeconds(seconds, 600);
    size_t index = acquire(seconds);
    // The pointer is copied under the lock because another thread's push_back may move the slots
    // in memory.
    std::shared_ptr<ImageGenerator> generator = [&] {
        std::lock_guard lock(mutex_);
        return slots_[index].generator;
    }();
    MediaTime actual;
    MediaResult<Image> image = generator->copyImage(time, &actual);
    // The slot goes back before the result is checked, so a grab that returns an error frees it
    // too.
    release(index, seconds);
    if (!image || image->isEmpty())
        return std::nullopt;
    return std::move(image).value();
}

}  // namespace vantro
