#include "Engine/SegmentManagerImpl.h"

#include <cmath>

#include "Core/RedactorMediator.h"
#include "Effects/NoneEffect.h"
#include "Engine/UndoManager.h"
#include "Media/Asset.h"

namespace vantro {

std::shared_ptr<SegmentManagerImpl> SegmentManagerImpl::make(
    std::shared_ptr<RedactorMediator> mediator, std::shared_ptr<UndoManager> undoManager) {
    std::shared_ptr<SegmentManagerImpl> manager(
        new SegmentManagerImpl(std::move(mediator), std::move(undoManager)));
    // weak_from_this() and shared_from_this() work only once a shared_ptr owns the object, so this
    // cannot move into the constructor.
    manager->subscribe();
    return manager;
}

SegmentManagerImpl::SegmentManagerImpl(std::shared_ptr<RedactorMediator> mediator,
                                       std::shared_ptr<UndoManager> undoManager)
    : currentSegments_(std::make_shared<const SegmentList>()),
      applyingEffect_(std::make_shared<NoneEffect>(0, 0)),
      segments_(std::make_shared<const SegmentList>()),
      redactorMediator_(std::move(mediator)),
      undoManager_(std::move(undoManager)) {}

void SegmentManagerImpl::subscribe() {
    // The manager holds the mediator, so a strong capture in a handler kept there would close an
    // ownership cycle.
    std::weak_ptr<SegmentManagerImpl> weak = weak_from_this();
    redactorMediator_->videoAsset.bind(shared_from_this(), true, {kInitial, kNew},
                                       [weak](const std::shared_ptr<Asset>& asset, auto) {
                                           if (auto self = weak.lock())
                                               self->rebuild(asset);
                                       });
}

// With 50 slices, 0.5 gives 25, and 1 gives 50, which is cut to 49. Both limits are tested before
// the cast, because converting NaN or a value outside int's range is undefined. A count of 0 has
// no valid index, so callers check for an empty list first.
int SegmentManagerImpl::sliceIndex(int count, double position) {
    double scaled = static_cast<double>(count) * position;
    if (!(scaled > 0))  // negative, zero or NaN
        return 0;
    if (scaled >= static_cast<double>(count))
        return count - 1;
    return static_cast<int>(scaled);
}

// Reads the stored slice length, so rebuild() must store it before calling here.
void SegmentManagerImpl::publish(std::vector<Segment> slices) {
    auto list = std::make_shared<const SegmentList>(std::move(slices), segmentDuration_.load());
    segments_.store(list);
    currentSegments_.store(list);
}

void SegmentManagerImpl::rebuild(const std::shared_ptr<Asset>& asset) {
    redactorMediator_->trim = std::nullopt;  // a new video is kept whole until trimmed
    if (!asset) {
        segmentDuration_.store(0);
        publish({});
        assetFrameSize_ = {0, 0};
        segmentCount_.store(1);
        startApplyingIndex_.reset();
        return;
    }
    double seconds = asset->durationSeconds();
    if (seconds > 0 && std::isfinite(seconds)) {
        Size size = asset->displaySize();
        assetFrameSize_ = size;
        applyingEffect_.store(std::make_shared<NoneEffect>(size.width, size.height));
        // A video shorter than one slice becomes a single slice of its whole length, so the
        // slice length is never a division by zero.
        double tenths = std::floor(seconds * 10);
        int count = tenths >= 1 ? static_cast<int>(tenths) : 1;
        std::vector<Segment> slices;
        slices.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            slices.push_back({1.0, std::make_shared<NoneEffect>(size.width, size.height)});
        segmentDuration_.store(seconds / count);
        segmentCount_.store(count);
        startApplyingIndex_.reset();
        publish(std::move(slices));
    }
    primeUndoRecorders();
}

// Supplies the position and slice values of a first snapshot; each recorder completes it once the
// timeline's colours are there too.
void SegmentManagerImpl::primeUndoRecorders() {
    const auto& current = currentSegments()->slices();
    auto& speed = *undoManager_->speedStatePlayer();
    speed.setSliderRelativePosition(0.0);
    speed.tryToCreateState();
    speed.setSegments(current);
    auto& effect = *undoManager_->effectStatePlayer();
    effect.setSliderRelativePosition(0.0);
    effect.tryToCreateState();
    effect.setSegments(current);
}

// Works from the committed slices, so a second start discards the earlier preview. With 100
// slices, a press at 0.25 changes preview slices 25 to 99.
template <class Change>
void SegmentManagerImpl::startStroke(double position, Change change) {
    auto committed = segments();
    if (committed->empty())
        return;
    int count = static_cast<int>(committed->count());
    int i = sliceIndex(count, position);
    startApplyingIndex_ = i;
    std::vector<Segment> preview = committed->slices();
    for (int k = i; k < count; ++k)
        change(preview[static_cast<size_t>(k)]);
    currentSegments_.store(
        std::make_shared<const SegmentList>(std::move(preview), committed->segmentDuration()));
}

// With 100 slices and a press on 25, a release on 50 changes 25 to 50 inclusive, a release on 25
// changes that slice alone, and a release on 10 changes 25 to 99. Press and release both on 0
// change the whole video.
template <class Change>
void SegmentManagerImpl::endStroke(double position, Change change) {
    auto committed = segments();
    if (!startApplyingIndex_ || committed->empty())
        return;
    int count = static_cast<int>(committed->count());
    int s = std::min(*startApplyingIndex_, count - 1);
    int e = sliceIndex(count, position);
    int first = s, last = count - 1;
    if (s < e) {
        last = e;
    } else if (s == e && e != 0) {
        last = s;
    }
    // Otherwise playback ran past the end during the stroke and stopped at the start: the
    // stroke runs to the end of the video.
    std::vector<Segment> slices = committed->slices();
    for (int k = first; k <= last; ++k)
        change(slices[static_cast<size_t>(k)]);
    publish(std::move(slices));
}

void SegmentManagerImpl::startApplyingSpeed(double position, double speed) {
    startStroke(position, [speed](Segment& s) { s.speed = speed; });
}

void SegmentManagerImpl::endApplyingSpeed(double speed, double position) {
    endStroke(position, [speed](Segment& s) { s.speed = speed; });
}

void SegmentManagerImpl::startApplyingEffect(std::shared_ptr<EffectType> effect, double position) {
    applyingEffect_.store(effect);
    startStroke(position, [&effect](Segment& s) { s.effect = effect; });
}

void SegmentManagerImpl::endApplyingEffect(std::shared_ptr<EffectType> effect, double position) {
    endStroke(position, [&effect](Segment& s) { s.effect = effect; });
}

// Values pair with slices by index: surplus values are ignored, and slices without one keep their
// speed. Effects stay untouched, so undoing a speed does not undo an effect.
void SegmentManagerImpl::restoreSpeeds(const std::vector<double>& speeds) {
    std::vector<Segment> slices = currentSegments()->slices();
    size_t n = std::min(slices.size(), speeds.size());
    for (size_t i = 0; i < n; ++i)
        slices[i].speed = speeds[i];
    publish(std::move(slices));
}

void SegmentManagerImpl::restoreEffects(const std::vector<std::shared_ptr<EffectType>>& effects) {
    std::vector<Segment> slices = currentSegments()->slices();
    size_t n = std::min(slices.size(), effects.size());
    for (size_t i = 0; i < n; ++i)
        slices[i].effect = effects[i];
    publish(std::move(slices));
}

}  // namespace vantro
