/*
 * Lets tests decide when playback time passes, by swapping what the player reads, draws and plays
 * through for deterministic versions. FakeSetup passes factories to the player in PlayerParts; a
 * video reader made by them writes the frame number into two bytes, indexRenderer carries these
 * bytes over, and RecordingSink turns them back into a number on arrival. Time comes from
 * ManualAudioOutput: a pull adds the frames received to the played count, then calls the clock
 * listener. The output, the sink and the audio mix have their own mutexes, so the test and the
 * player may use them from different threads.
 */
#pragma once

// Stand-ins for the readers, the audio device and the preview: frames that carry their own index,
// a sound whose level is the mix volume, a clock the test moves, a sink that records.

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Media/AudioOutput.h"
#include "Media/CompositionAudioReader.h"
#include "Media/CompositionVideoReader.h"
#include "Media/MutableComposition.h"
#include "Media/PlayerImpl.h"
#include "Media/VideoSink.h"

namespace vantro::testing {

// Polls `pred` until it holds or the timeout passes (threads of a loaded machine may lag).
template <class Pred>
bool waitUntil(Pred pred, double timeoutSeconds = 5) {
    // The steady clock keeps a change of the system time from cutting the wait short. The
    // condition is tested before the deadline, so a timeout of 0 still tests it once.
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Polls `value` until it has not changed for `quietSeconds` (work in flight has finished); false
// when it still changes after the timeout.
template <class Value>
bool waitUntilSteady(Value value, double quietSeconds, double timeoutSeconds = 5) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    auto quiet = std::chrono::duration<double>(quietSeconds);
    // The quiet span starts again at a change seen by a poll: with 0.1 s of quiet and a last
    // change at 0.06 s, the earliest return is at 0.16 s. quietSeconds has to be shorter than the
    // timeout, or the deadline comes first.
    auto last = value();
    auto since = Clock::now();
    while (Clock::now() - since < quiet) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        auto now = value();
        if (now != last) {
            last = now;
            since = Clock::now();
        }
    }
    return true;
}

// A composition over made-up tracks of `seconds`, with or without sound.
inline MutableComposition fakeComposition(double seconds, bool audio = true) {
    MutableComposition composition;
    auto range = TimeRange::make(MediaTime::zero(), MediaTime::makeWithSeconds(seconds, 600));
    auto video = std::make_shared<AssetTrack>();
    video->assetURL = "fake.mp4";
    video->trackID = 1;
    video->mediaType = MediaType::video;
    video->naturalSize = {64, 36};
    video->timeRange = range;
    video->nominalFrameRate = 30;
    EXPECT_TRUE(composition.addMutableTrack(MediaType::video, MutableComposition::kInvalidTrackID)
                    ->insertTimeRange(range, video, MediaTime::zero()));
    if (audio) {
        auto sound = std::make_shared<AssetTrack>(*video);
        sound->trackID = 2;
        sound->mediaType = MediaType::audio;
        sound->sampleRate = 48000;
        sound->channelCount = 2;
        EXPECT_TRUE(
            composition.addMutableTrack(MediaType::audio, MutableComposition::kInvalidTrackID)
                ->insertTimeRange(range, sound, MediaTime::zero()));
    }
    return composition;
}

// Frame i is a 2×2 picture whose red and green bytes spell i; frames are at i × frameDuration.
class FakeVideoReader final : public CompositionVideoReader {
  public:
    struct Log {
        std::atomic<int> seeks{0};
        std::atomic<int> framesRead{0};
    };
    FakeVideoReader(MediaTime duration, MediaTime frameDuration, std::shared_ptr<Log> log,
                    int failAtFrame = -1, int decodeMillis = 0)
        : duration_(duration),
          frameDuration_(frameDuration),
          log_(std::move(log)),
          failAt_(failAtFrame),
          decodeMillis_(decodeMillis) {}

    // Frame 300 is stored as 44 and 1, and 44 + 256 × 1 gives 300 again; two bytes reach to 65535.
    static int indexOf(const PixelBuffer& pixels) { return pixels.data[0] + 256 * pixels.data[1]; }

    bool seek(MediaTime t) override {
        ++log_->seeks;
        // Picks the first frame at or after t: at 1/30 s a frame, 0.05 s is 1.5 frames and gives
        // frame 2. Taking off 1e-9 keeps a quotient that came out a hair above 3 from becoming
        // frame 4.
        next_ = static_cast<int>(std::ceil(t.seconds() / frameDuration_.seconds() - 1e-9));
        return true;
    }
    std::optional<Frame> nextFrame() override {
        if (decodeMillis_ > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(decodeMillis_));
        // No frame with an error set means failure, no frame without one means the end. next_
        // stays put in both cases, so a repeated call gets the same answer.
        if (failAt_ >= 0 && next_ >= failAt_) {
            error_ = MediaError("fake decoding error");
            return std::nullopt;
        }
        // Multiplying the whole-number value keeps frame times free of summed rounding. The
        // duration is exclusive: 1 s at 1/30 s holds frames 0 to 29.
        MediaTime t = MediaTime::make(frameDuration_.value * next_, frameDuration_.timescale);
        if (t >= duration_)
            return std::nullopt;
        auto pixels = PixelBuffer::make(2, 2);
        pixels->data[0] = static_cast<uint8_t>(next_ % 256);
        pixels->data[1] = static_cast<uint8_t>(next_ / 256);
        ++next_;
        ++log_->framesRead;
        return Frame{t, pixels, AffineTransform::identity(), nullptr};
    }
    std::optional<MediaError> error() const override { return error_; }
    MediaTime duration() const override { return duration_; }

  private:
    MediaTime duration_, frameDuration_;
    std::shared_ptr<Log> log_;
    int failAt_;
    int decodeMillis_;
    int next_ = 0;
    std::optional<MediaError> error_;
};

// Every sample is the volume the latest mix gives track `trackID` at that time.
class FakeAudioReader final : public CompositionAudioReader {
  public:
    FakeAudioReader(MediaTime duration, int32_t trackID) : duration_(duration), trackID_(trackID) {}
    int sampleRate() const override { return 48000; }
    void setAudioMix(std::shared_ptr<const AudioMix> mix) override {
        std::lock_guard lock(mutex_);
        mix_ = std::move(mix);
    }
    bool seek(MediaTime t) override {
        position_ = static_cast<int64_t>(std::llround(t.seconds() * 48000));
        return true;
    }
    int read(float* out, int frames) override {
        int64_t total = static_cast<int64_t>(std::llround(duration_.seconds() * 48000));
        // A seek beyond the end makes total - position_ negative, and the 0 turns that into an
        // empty read. With 1 s of sound, position 47900 and 480 frames asked, 100 are left to
        // give.
        int n =
            static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(frames, total - position_)));
        // Held over the whole loop, so one read uses one mix even when setAudioMix() comes from
        // another thread. position_ is also used outside the lock, so seek() and read() must not
        // overlap.
        std::lock_guard lock(mutex_);
        for (int i = 0; i < n; ++i) {
            float v = mix_ ? mix_->volumeAt(trackID_, MediaTime::make(position_ + i, 48000)) : 1.0f;
            out[2 * i] = out[2 * i + 1] = v;
        }
        position_ += n;
        return n;
    }
    std::optional<MediaError> error() const override { return std::nullopt; }
    MediaTime duration() const override { return duration_; }

  private:
    MediaTime duration_;
    int32_t trackID_;
    int64_t position_ = 0;
    std::mutex mutex_;
    std::shared_ptr<const AudioMix> mix_;
};

// An output whose clock moves only when the test calls advance(); what it pulls is kept.
class ManualAudioOutput final : public AudioOutput {
  public:
    int sampleRate() const override { return 48000; }
    void setSource(Source source, ClockListener listener) override {
        // Waits for a pull in progress, so the old source is not running once this returns.
        // advance() calls its copy of the listener without the lock, so an old listener may still
        // be called.
        std::lock_guard lock(mutex_);
        source_ = std::move(source);
        listener_ = std::move(listener);
    }
    void resume() override {
        std::lock_guard lock(mutex_);
        running_ = true;
    }
    void pause() override {
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    void flush() override {}
    // Atomic rather than locked: advance() holds the mutex while it calls the source, and a source
    // asking for the clock would otherwise block for good.
    int64_t framesPlayed() const override { return played_.load(); }
    bool running() const {
        std::lock_guard lock(mutex_);
        return running_;
    }

    // Pulls `frames` as a device would; returns how many the source gave.
    int advance(int frames) {
        std::unique_lock lock(mutex_);
        if (!running_ || !source_)
            return 0;
        std::vector<float> buffer(static_cast<size_t>(frames) * 2);
        // The source runs under the mutex, so it must not call pause(), running() or another
        // method here that locks. The clock moves by what came, not by what was asked: 480 asked
        // and 100 given adds 100.
        int got = source_(buffer.data(), frames);
        (holdClock_ ? withheld_ : played_) += got;
        heard_.insert(heard_.end(), buffer.begin(), buffer.begin() + got * 2);
        // Copied so that it can be called after the unlock; a listener that pauses the output
        // would otherwise lock the mutex twice.
        auto listener = listener_;
        lock.unlock();
        if (listener)
            listener();
        return got;
    }
    // Keeps pulling until `frames` were heard (waiting out underruns) or the output stops.
    int advanceHeard(int frames, double timeoutSeconds = 5) {
        auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
        int total = 0;
        while (total < frames && std::chrono::steady_clock::now() < deadline) {
            int got = advance(frames - total);
            total += got;
            if (got == 0) {
                if (!running())
                    break;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        return total;
    }
    // A stall: `frames` are pulled while the clock stands still, then heard all at once, as a
    // device reports after catching up.
    int stallThenHear(int frames) {
        holdClock_ = true;
        int total = advanceHeard(frames);
        // Clearing the flag and moving the withheld count under one lock keeps a pull from adding
        // to withheld_ after it was emptied. A clock at 9600 with 4800 withheld jumps to 14400,
        // and the listener then learns of it in one call.
        std::unique_lock lock(mutex_);
        holdClock_ = false;
        played_ += withheld_.exchange(0);
        auto listener = listener_;
        lock.unlock();
        if (listener)
            listener();
        return total;
    }
    std::vector<float> heard() const {
        std::lock_guard lock(mutex_);
        return heard_;
    }

  private:
    mutable std::mutex mutex_;
    Source source_;
    ClockListener listener_;
    bool running_ = false;
    std::atomic<int64_t> played_{0};
    std::atomic<int64_t> withheld_{0};
    std::atomic<bool> holdClock_{false};
    std::vector<float> heard_;
};

// Records what is presented; tests wait on it.
class RecordingSink final : public VideoSink {
  public:
    struct Shown {
        MediaTime time;
        int index;
        int width, height;
    };
    using Indexer = std::function<int(const PixelBuffer&)>;
    explicit RecordingSink(Size pixelSize = {}, Indexer indexer = FakeVideoReader::indexOf)
        : size_(pixelSize), indexer_(std::move(indexer)) {}
    Size renderPixelSize() const override { return size_; }
    void present(std::shared_ptr<const PixelBuffer> frame, MediaTime time) override {
        std::lock_guard lock(mutex_);
        // The index is worked out here, so the picture need not be kept. indexer_ runs under the
        // mutex and must not call this sink.
        shown_.push_back({time, indexer_(*frame), frame->width, frame->height});
        changed_.notify_all();
    }
    std::vector<Shown> shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    // Waits until a presented frame satisfies `pred`; false after the timeout.
    template <class Pred>
    bool waitFor(Pred pred, double timeoutSeconds = 5) {
        // The predicate sees the newest frame alone, so one that matched but was replaced before
        // the waiter woke is missed. It runs under the mutex and must not call shown().
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                 [&] { return !shown_.empty() && pred(shown_.back()); });
    }

  private:
    Size size_;
    Indexer indexer_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Shown> shown_;
};

// A renderer that keeps the frame's index pixels and reports the asked size.
inline PlayerParts::FrameRenderer indexRenderer(std::atomic<int>* renders = nullptr) {
    return [renders](const CompositionVideoReader::Frame& frame, const VideoComposition*, Size,
                     int width, int height) -> std::shared_ptr<const PixelBuffer> {
        if (renders)
            ++*renders;
        auto out = PixelBuffer::make(width, height);
        out->data[0] = frame.pixels->data[0];
        out->data[1] = frame.pixels->data[1];
        return out;
    };
}

// Parts made of the fakes above.
struct FakeSetup {
    std::shared_ptr<FakeVideoReader::Log> log = std::make_shared<FakeVideoReader::Log>();
    std::shared_ptr<ManualAudioOutput> output = std::make_shared<ManualAudioOutput>();
    int failAtFrame = -1;
    int decodeMillis = 0;
    std::atomic<int> renders{0};

    PlayerParts parts(MainQueue* queue, std::shared_ptr<AudioOutput> otherOutput = nullptr) {
        PlayerParts p;
        // Captured as copies, so readers do not depend on this object and later changes to the
        // fields affect new parts() alone. renders is different: the renderer gets its address, so
        // the setup must outlive the player.
        auto log = this->log;
        int failAt = failAtFrame, millis = decodeMillis;
        p.makeVideoReader = [log, failAt, millis](const MutableComposition& c, MediaTime fd) {
            return std::make_unique<FakeVideoReader>(c.playbackDuration(), fd, log, failAt, millis);
        };
        p.makeAudioReader = [](const MutableComposition& c, int) {
            return std::make_unique<FakeAudioReader>(
                c.playbackDuration(), c.tracksWithMediaType(MediaType::audio)[0]->trackID());
        };
        p.renderFrame = indexRenderer(&renders);
        p.audioOutput = otherOutput ? otherOutput : output;
        p.notificationQueue = queue;
        return p;
    }
};

}  // namespace vantro::testing
