#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "Media/CompositionVideoReader.h"
#include "Media/MediaError.h"
#include "Media/PlayerState.h"

namespace vantro {

// The player's decode stage: a thread ("player decode") reads the composition's frames a few
// ahead into the state's decoded queue, from the latest seek on, wrapping to the start while
// looping. It sets the status ready once the reader opens.
class PlayerDecodeStage {
  public:
    using ReaderFactory = std::function<std::unique_ptr<CompositionVideoReader>(
        const MutableComposition&, MediaTime frameDuration)>;
    using FailureHandler = std::function<void(const MediaError&)>;

    // Frames decoded and waiting for the present stage.
    static constexpr size_t kFramesAhead = 3;

    // `composition` and `state` outlive the stage. `onFailure` runs on the decode thread with no
    // lock held.
    PlayerDecodeStage(PlayerState& state, const MutableComposition& composition, bool hasVideo,
                      ReaderFactory makeReader, FailureHandler onFailure);
    ~PlayerDecodeStage() { join(); }
    PlayerDecodeStage(const PlayerDecodeStage&) = delete;
    PlayerDecodeStage& operator=(const PlayerDecodeStage&) = delete;

    void start();
    // Waits for the thread, which ends once the state's quit is set and it is woken.
    void join();

  private:
    void run();
    void readAhead(CompositionVideoReader& reader);
    void becomeReady();

    PlayerState& state_;
    const MutableComposition& composition_;
    const bool hasVideo_;
    const ReaderFactory makeReader_;
    const FailureHandler onFailure_;
    std::jthread thread_;
};

}  // namespace vantro
