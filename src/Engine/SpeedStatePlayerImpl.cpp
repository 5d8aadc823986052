/*
 * Copies the slices' speeds and, once position, speeds and colours are all present, passes them on
 * as one snapshot and clears them, so the next snapshot needs all three delivered again.
 */
#include "Engine/SpeedStatePlayerImpl.h"

namespace vantro {

void SpeedStatePlayerImpl::setSegments(const std::vector<Segment>& segments) {
    std::vector<double> speeds;
    speeds.reserve(segments.size());
    for (const auto& s : segments)
        speeds.push_back(s.speed);
    speeds_ = std::move(speeds);
    tryToCreateState();
}

void SpeedStatePlayerImpl::tryToCreateState() {
    if (!sliderRelativePosition_ || !speeds_ || !timeLineSegmentColors_)
        return;
    if (addToUndoManager_)
        addToUndoManager_(SpeedState{*sliderRelativePosition_, *speeds_, *timeLineSegmentColors_});
    // Each part serves exactly one snapshot, also when nobody takes it.
    sliderRelativePosition_.reset();
    speeds_.reset();
    timeLineSegmentColors_.reset();
}

}  // namespace vantro
