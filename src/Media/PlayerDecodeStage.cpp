#include "Media/PlayerDecodeStage.h"

#include <optional>
#include <string>

#include "Core/ThreadName.h"
#include "Core/ThreadPriority.h"

namespace vantro {
namespace {

// Reading that stops this long before the end without an error means the file went bad.
constexpr double kEarlyEndSeconds = 0.25;

// Runs `call` with the lock released: it may take long or take other locks.
template <class Call>
void unlocked(std::unique_lock<std::mutex>& lock, Call&& call) {
    // Other threads may change the state during the call, so values read before it are stale
    // afterwards.
    lock.unlock();
    call();
    lock.lock();
}

}  // namespace

PlayerDecodeStage::PlayerDecodeStage(PlayerState& state, const MutableComposition& composition,
                                     bool hasVideo, ReaderFactory makeReader,
                                     FailureHandler onFailure)
    : state_(state),
      composition_(composition),
      hasVideo_(hasVideo),
      makeReader_(std::move(makeReader)),
      onFailure_(std::move(onFailure)) {}

void PlayerDecodeStage::start() {
    thread_ = std::jthread([this] { run(); });
}

// The joinable check lets the destructor join again after an explicit join.
void PlayerDecodeStage::join() {
    if (thread_.joinable())
        thread_.join();
}

void PlayerDecodeStage::becomeReady() {
    std::lock_guard lock(state_.mutex);
    // Only an unknown status moves on, so a failure already published is not overwritten.
    if (state_.status == PlayerStatus::unknown)
        state_.status = PlayerStatus::readyToPlay;
}

void PlayerDecodeStage::run() {
    nameThisThread("player decode");
    lowerThisThreadsPriority();
    if (!hasVideo_) {
        becomeReady();
        return;
    }
    std::unique_ptr<CompositionVideoReader> reader;
    if (makeReader_)
        reader = makeReader_(composition_, state_.frameDuration);
    const std::optional<MediaError> failure = reader ? reader->error() : std::nullopt;
    if (!reader || failure) {
        onFailure_(failure ? failure->within("cannot read the video")
                           : MediaError(MediaErrorKind::decode, "cannot read the video"));
        return;
    }
    becomeReady();
    readAhead(*reader);
}

void PlayerDecodeStage::readAhead(CompositionVideoReader& reader) {
    PlayerState& s = state_;
    uint64_t generation = UINT64_MAX;
    MediaTime expected = MediaTime::zero();
    Size decodeSize;
    bool first = false;
    // A newer seek stops the read of an older one on its way to its frame.
    reader.setInterruption([&s, &generation] { return s.latestGeneration.load() != generation; });
    const Size natural = composition_.naturalSize();
    const bool largePicture = natural.width * natural.height > s.keyframeFirstAbovePixels;
    // Pictures are decoded (and slowed stretches smoothed) at the preview's size, not the
    // video's: the sink shows no more. Without the lock.
    auto fitToSink = [&](const std::shared_ptr<VideoSink>& sink) {
        const Size previewSize = sink ? sink->renderPixelSize() : Size{};
        if (!(previewSize == decodeSize)) {
            reader.setMaximumSize(previewSize);
            decodeSize = previewSize;
        }
    };
    std::unique_lock lock(s.mutex);
    // The loop joins the end to the start: frames of the next pass are a duration later.
    auto wrapToStart = [&] {
        unlocked(lock, [&] { reader.seek(MediaTime::zero()); });
        s.decodeOffset = s.decodeOffset + s.duration;
        expected = MediaTime::zero();
    };
    while (!s.quit) {
        const bool seekNeeded = generation != s.generation;
        const bool ended = s.decodeEndedGeneration == s.generation;
        const bool wrap = ended && s.looping;
        const bool room = !ended && s.decoded.size() < kFramesAhead;
        if (s.failed || (!seekNeeded && !room && !wrap)) {
            s.decodeWake.wait(lock);
            continue;
        }
        if (seekNeeded) {
            // Only the latest seek counts: seeks that came while decoding are skipped over.
            generation = s.generation;
            MediaTime target = s.seekTarget;
            const bool keyframeFirst = s.keyframeFirst && largePicture;
            const std::shared_ptr<VideoSink> sink = s.sink;
            std::optional<CompositionVideoReader::Frame> keyframe;
            unlocked(lock, [&] {
                reader.seek(target);
                if (keyframeFirst) {
                    fitToSink(sink);
                    keyframe = reader.keyframeOnTheWay();
                }
            });
            s.decodeOffset = MediaTime::zero();
            expected = target;
            first = true;
            // The keyframe shows at once; the exact frame, read next, replaces it.
            if (keyframe && generation == s.generation) {
                s.decoded.push_back({std::move(*keyframe), target, generation, true});
                s.presentWake.notify_one();
            }
            // So does the source frame itself where the exact frame is made from two and waits for
            // the motion between them: a seek or a new stroke shows a picture as soon as smoothing
            // off would, the smoothed one a decode and a motion estimate later.
            std::optional<CompositionVideoReader::Frame> source;
            unlocked(lock, [&] {
                fitToSink(sink);
                source = reader.sourceFrameOnTheWay();
            });
            if (source && generation == s.generation) {
                const MediaTime timeline = source->outputTime;
                s.decoded.push_back({std::move(*source), timeline, generation, true});
                s.presentWake.notify_one();
            }
            continue;
        }
        if (wrap) {
            s.decodeEndedGeneration = UINT64_MAX;
            wrapToStart();
            continue;
        }
        std::optional<CompositionVideoReader::Frame> frame;
        std::optional<MediaError> failure;
        const std::shared_ptr<VideoSink> sink = s.sink;
        unlocked(lock, [&] {
            fitToSink(sink);
            frame = reader.nextFrame();
            failure = frame ? std::nullopt : reader.error();
        });
        if (generation != s.generation)
            continue;
        if (frame) {
            MediaTime timeline = s.decodeOffset + frame->outputTime;
            expected = frame->outputTime + s.frameDuration;
            s.decoded.push_back({std::move(*frame), timeline, generation, first});
            first = false;
            s.presentWake.notify_one();
            continue;
        }
        if (failure) {
            unlocked(lock, [&] { onFailure_(*failure); });
            continue;
        }
        if (s.looping) {
            wrapToStart();
            continue;
        }
        if ((expected + MediaTime::makeWithSeconds(kEarlyEndSeconds, 600000)) < s.duration) {
            MediaError stopped("the video stopped at " + std::to_string(expected.seconds()) +
                               " s of " + std::to_string(s.duration.seconds()) + " s");
            unlocked(lock, [&] { onFailure_(stopped); });
            continue;
        }
        s.decodeEndedGeneration = generation;
    }
    lock.unlock();
    reader.setInterruption(nullptr);  // it looks at this call's locals
}

}  // namespace vantro
