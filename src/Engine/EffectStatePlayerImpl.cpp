/*
 * Collects the three parts of an effect snapshot, which can arrive separately, and hands them on
 * once all are present.
 */
#include "Engine/EffectStatePlayerImpl.h"

namespace vantro {

void EffectStatePlayerImpl::setSegments(const std::vector<Segment>& segments) {
    std::vector<std::shared_ptr<EffectType>> effects;
    effects.reserve(segments.size());
    // A slice without an effect still adds its null pointer, so indexes keep matching the slices.
    for (const auto& s : segments)
        effects.push_back(s.effect);
    effects_ = std::move(effects);
    tryToCreateState();
}

void EffectStatePlayerImpl::tryToCreateState() {
    if (!sliderRelativePosition_ || !effects_ || !timeLineSegmentColors_)
        return;
    // The parts are copied out here and cleared only after the callback returns.
    if (addToUndoManager_)
        addToUndoManager_(
            EffectState{*sliderRelativePosition_, *effects_, *timeLineSegmentColors_});
    // Each part serves exactly one snapshot, also when nobody takes it.
    sliderRelativePosition_.reset();
    effects_.reset();
    timeLineSegmentColors_.reset();
}

}  // namespace vantro
