#include "Engine/SegmentList.h"

#include <algorithm>
#include <cmath>

namespace vantro {

SegmentList::SegmentList(std::vector<Segment> slices, double segmentDuration)
    : slices_(std::move(slices)), segmentDuration_(segmentDuration) {
    // starts_ already holds 0.0, so pushing each end gives count + 1 entries: speeds 1, 2 and 0.5
    // at 0.1 s give 0, 0.1, 0.15 and 0.35.
    starts_.reserve(slices_.size() + 1);
    double start = 0;
    for (const auto& s : slices_) {
        // Written as a negation so that NaN fails too.
        if (!(s.speed > 0) || !std::isfinite(s.speed))
            monotonic_ = false;
        start = start + segmentDuration_ / s.speed;
        starts_.push_back(start);
    }
    if (!std::isfinite(segmentDuration_) || segmentDuration_ < 0)
        monotonic_ = false;
}

double SegmentList::outputTimeAtSource(double sourceSeconds) const {
    if (slices_.empty() || !(segmentDuration_ > 0) || !(sourceSeconds > 0))
        return 0;
    const double scaled = sourceSeconds / segmentDuration_;
    if (!(scaled < static_cast<double>(slices_.size())))
        return outputDuration();
    const auto i = static_cast<size_t>(scaled);
    const double speed = slices_[i].speed;
    const double within = sourceSeconds - static_cast<double>(i) * segmentDuration_;
    return starts_[i] + (speed > 0 ? within / speed : 0);
}

OutputSpan SegmentList::keptOutput(const std::optional<TrimRange>& trim) const {
    if (!trim)
        return {0, outputDuration()};
    return {outputTimeAtSource(trim->startSeconds), outputTimeAtSource(trim->endSeconds)};
}

std::optional<size_t> SegmentList::sliceAtOutputTime(double outputTime) const {
    if (slices_.empty() || std::isnan(outputTime))
        return std::nullopt;
    if (!monotonic_)
        return linearSliceAt(outputTime);
    // The first slice whose end reaches the time; it contains the time unless the time lies
    // before its start (only possible before 0).
    auto it = std::lower_bound(starts_.begin() + 1, starts_.end(), outputTime);
    if (it == starts_.end())
        return std::nullopt;
    // The search finds an end, one past its slice's index: 0.12 finds 0.15 at index 2, hence slice
    // 1.
    size_t i = static_cast<size_t>(it - starts_.begin()) - 1;
    if (starts_[i] > outputTime)
        return std::nullopt;
    return i;
}

std::optional<size_t> SegmentList::linearSliceAt(double outputTime) const {
    for (size_t i = 0; i < slices_.size(); ++i) {
        if (starts_[i] <= outputTime && outputTime <= starts_[i + 1])
            return i;
    }
    return std::nullopt;
}

}  // namespace vantro
