#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Core/Color.h"
#include "Core/TrimRange.h"
#include "Effects/Effect.h"

namespace vantro {

// What identifies the video a draft was made from: a draft is only continued on the very same
// file (same size, modification time and a hash of its first and last MiB).
struct DraftSource {
    std::string path;
    uint64_t size = 0;
    int64_t modifiedNs = 0;  // nanoseconds since the epoch
    uint64_t fingerprint = 0;
    friend bool operator==(const DraftSource&, const DraftSource&) = default;
};

// One undo snapshot of a tool, with effects named by kind (the instances belong to a session).
// Speed snapshots also keep the trim they were taken with; effect snapshots have none.
template <class Value>
struct DraftSnapshot {
    double position = 0;
    std::vector<Value> values;
    std::vector<Color> colors;
    std::optional<TrimRange> trim = std::nullopt;
    friend bool operator==(const DraftSnapshot&, const DraftSnapshot&) = default;
};
using DraftSpeedSnapshot = DraftSnapshot<double>;
using DraftEffectSnapshot = DraftSnapshot<Effect>;

// The music under the video: a catalogue track by its tag, or a file of the user's.
struct DraftMusic {
    std::optional<std::string> catalogueTag;
    std::string path;  // where the track was read from when the draft was written
    friend bool operator==(const DraftMusic&, const DraftMusic&) = default;
};

// One editing session as it is kept between runs: enough to put the editor back exactly where
// the user left it. Histories run oldest first; each redo stack holds the next redo last.
struct Draft {
    // 2 added the trim; a version 1 draft keeps the whole video.
    static constexpr int kVersion = 2;

    DraftSource source;
    int64_t editedAtMs = 0;      // when the session last changed, milliseconds since the epoch
    double editedSeconds = 0;    // the length of the edited video (after the trim)
    std::vector<double> speeds;  // per 0.1 s slice
    std::vector<Effect> effects;
    std::optional<DraftMusic> music;
    float videoVolume = 1;
    float musicVolume = 1;
    std::vector<DraftSpeedSnapshot> speedHistory;
    std::vector<DraftSpeedSnapshot> speedRedo;
    std::vector<DraftEffectSnapshot> effectHistory;
    std::vector<DraftEffectSnapshot> effectRedo;
    double position = 0;            // the playhead, a fraction of the source
    std::optional<TrimRange> trim;  // none: the whole video

    friend bool operator==(const Draft&, const Draft&) = default;
};

}  // namespace vantro
