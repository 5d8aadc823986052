#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "Core/TrimRange.h"
#include "Engine/Segment.h"

namespace vantro {

// A stretch of output time, in seconds.
struct OutputSpan {
    double start = 0;
    double end = 0;
    double length() const { return end - start; }
};

// An immutable list of slices with its slice length and the output start of every slice, so a
// render thread that holds one always sees a complete list with its own count. Lookups by output
// time are binary searches that give the same slice as a walk from slice 0 over closed intervals.
class SegmentList {
  public:
    SegmentList() = default;
    SegmentList(std::vector<Segment> slices, double segmentDuration);

    const std::vector<Segment>& slices() const { return slices_; }
    size_t count() const { return slices_.size(); }
    bool empty() const { return slices_.empty(); }
    const Segment& operator[](size_t i) const { return slices_[i]; }
    double segmentDuration() const { return segmentDuration_; }

    // Output seconds before slice i (i may be count(): the whole output length).
    double outputStart(size_t i) const { return starts_[i]; }
    double outputLength(size_t i) const { return starts_[i + 1] - starts_[i]; }
    double outputDuration() const { return starts_.back(); }

    // The output time at which source second `sourceSeconds` is shown (held at both ends).
    double outputTimeAtSource(double sourceSeconds) const;
    // The output a trim keeps: from its start's output time to its end's; all of it without one.
    OutputSpan keptOutput(const std::optional<TrimRange>& trim) const;

    // The first slice whose output interval [start, start + d / speed] contains `outputTime`; a
    // time on a boundary belongs to the earlier slice. Nothing when no slice contains it.
    std::optional<size_t> sliceAtOutputTime(double outputTime) const;

  private:
    std::optional<size_t> linearSliceAt(double outputTime) const;

    std::vector<Segment> slices_;
    double segmentDuration_ = 0;
    // starts_[i] is the output start of slice i, summed in slice order as the walk does;
    // starts_[count()] the end of the last slice.
    std::vector<double> starts_{0.0};
    // False when a speed is not a positive finite number: starts are then not monotonic, and
    // lookups fall back to the walk.
    bool monotonic_ = true;
};

}  // namespace vantro
