// Dragging the playhead: a seek that allows a nearby picture shows the keyframe on the way at
// once and the exact frame after it; a newer position stops the read of an older one. A seek to
// an instant a smoothed frame is made for shows the source frame first.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "Core/ManualMainQueue.h"
#include "Media/PlayerImpl.h"
#include "Media/PlayerItem.h"
#include "PlaybackFakes.h"

namespace vantro {
namespace {

using testing::FakeSetup;
using testing::FakeVideoReader;
using testing::RecordingSink;

// A reader whose pictures carry their index (as FakeVideoReader's), with a keyframe every 30
// frames: a read far from the last one decodes on from the keyframe, one picture at a time,
// asking the interruption before each. Frames from `holdFrom` on are never reached by decoding:
// the read waits there until it is interrupted. With `smoothed`, frames off every tenth are
// made from two source frames and wait for their motion: the source frame on the way carries the
// index plus 1000.
class KeyframedReader final : public CompositionVideoReader {
  public:
    struct Log {
        std::atomic<bool> holding{false};
        std::atomic<int> interrupted{0};
    };
    static constexpr int kKeyframeEvery = 30;

    KeyframedReader(MediaTime duration, MediaTime frameDuration, std::shared_ptr<Log> log,
                    int holdFrom, bool smoothed = false)
        : duration_(duration),
          frameDuration_(frameDuration),
          log_(std::move(log)),
          holdFrom_(holdFrom),
          smoothed_(smoothed) {}

    bool seek(MediaTime t) override {
        next_ = static_cast<int>(std::ceil(t.seconds() / frameDuration_.seconds() - 1e-9));
        error_.reset();
        return true;
    }
    std::optional<Frame> keyframeOnTheWay() override {
        const int key = next_ / kKeyframeEvery * kKeyframeEvery;
        if (next_ - decodedUpTo_ >= 0 && next_ - decodedUpTo_ <= 2)
            return std::nullopt;  // at hand
        decodedUpTo_ = key;
        return frame(key, timeOf(next_));
    }
    std::optional<Frame> sourceFrameOnTheWay() override {
        if (!smoothed_ || next_ % 10 == 0 || measured_ == next_ / 10)
            return std::nullopt;
        decodedUpTo_ = next_;
        return frame(1000 + next_, timeOf(next_));
    }
    std::optional<Frame> nextFrame() override {
        if (timeOf(next_) >= duration_)
            return std::nullopt;
        // Decodes on from the keyframe unless the frame is just ahead.
        int at = next_ - decodedUpTo_ >= 0 && next_ - decodedUpTo_ <= 2
                     ? decodedUpTo_
                     : next_ / kKeyframeEvery * kKeyframeEvery;
        for (; at < next_; ++at) {
            while (at + 1 >= holdFrom_ && !(interrupted_ && interrupted_())) {
                log_->holding = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (interrupted_ && interrupted_()) {
                ++log_->interrupted;
                decodedUpTo_ = at;
                error_ = MediaError(MediaErrorKind::cancelled, "interrupted");
                return std::nullopt;
            }
        }
        decodedUpTo_ = next_;
        measured_ = next_ / 10;
        const int index = next_++;
        return frame(index, timeOf(index));
    }
    void setInterruption(std::function<bool()> interrupted) override {
        interrupted_ = std::move(interrupted);
    }
    std::optional<MediaError> error() const override { return error_; }
    MediaTime duration() const override { return duration_; }

  private:
    MediaTime timeOf(int index) const {
        return MediaTime::make(frameDuration_.value * index, frameDuration_.timescale);
    }
    static Frame frame(int index, MediaTime time) {
        auto pixels = PixelBuffer::make(2, 2);
        pixels->data[0] = static_cast<uint8_t>(index % 256);
        pixels->data[1] = static_cast<uint8_t>(index / 256);
        return Frame{time, pixels, AffineTransform::identity(), nullptr};
    }

    MediaTime duration_, frameDuration_;
    std::shared_ptr<Log> log_;
    int holdFrom_;
    bool smoothed_;
    int measured_ = -1;  // the pair of source frames whose motion is at hand
    int next_ = 0;
    int decodedUpTo_ = 0;
    std::function<bool()> interrupted_;
    std::optional<MediaError> error_;
};

struct Scrub : ::testing::Test {
    ManualMainQueue queue;
    FakeSetup fakes;
    std::shared_ptr<KeyframedReader::Log> log = std::make_shared<KeyframedReader::Log>();
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>(Size{8, 6});

    std::shared_ptr<PlayerImpl> makePlayer(int64_t keyframeFirstAbovePixels, int holdFrom = 1 << 30,
                                           bool smoothed = false) {
        auto item = PlayerItem::make(testing::fakeComposition(20, false));
        auto parts = fakes.parts(&queue);
        parts.makeVideoReader = [log = log, holdFrom, smoothed](const MutableComposition& c,
                                                                MediaTime frameDuration) {
            return std::make_unique<KeyframedReader>(c.playbackDuration(), frameDuration, log,
                                                     holdFrom, smoothed);
        };
        parts.keyframeFirstAbovePixels = keyframeFirstAbovePixels;
        auto player = std::make_shared<PlayerImpl>(item, parts);
        player->setVideoSink(sink);
        return player;
    }
    static MediaTime frameTime(int index) { return MediaTime::make(index, 30); }
    // The indices shown from entry `from` of the sink's record on, once frame `last` shows.
    std::vector<int> shownUntil(size_t from, int last) {
        EXPECT_TRUE(
            sink->waitFor([last](const RecordingSink::Shown& s) { return s.index == last; }));
        std::vector<int> indices;
        auto shown = sink->shown();
        for (size_t i = from; i < shown.size(); ++i)
            indices.push_back(shown[i].index);
        return indices;
    }
};

TEST_F(Scrub, ASeekThatAllowsANearbyPictureShowsTheKeyframeOnTheWayThenTheExactFrame) {
    const MediaTime any = MediaTime::positiveInfinity(), none = MediaTime::zero();
    struct Case {
        const char* what;
        MediaTime toleranceBefore;
        int64_t keyframeFirstAbovePixels;  // the fake composition's picture is 64 × 36
        std::vector<int> shown;
    };
    for (const Case& c : {
             Case{"a drag over a large picture", any, 0, {60, 75}},
             Case{"a drag over a picture of 1080p or less", any, 64 * 36, {75}},
             Case{"an exact seek", none, 0, {75}},
         }) {
        SCOPED_TRACE(c.what);
        sink = std::make_shared<RecordingSink>(Size{8, 6});
        auto player = makePlayer(c.keyframeFirstAbovePixels);
        ASSERT_TRUE(sink->waitFor([](const RecordingSink::Shown& s) { return s.index == 0; }));
        const size_t before = sink->shown().size();
        player->seek(frameTime(75), c.toleranceBefore, none);
        EXPECT_EQ(shownUntil(before, 75), c.shown);
        EXPECT_EQ(sink->shown().back().time, frameTime(75)) << "both shown for the time dragged to";
    }
}

// A paused player: the source frame is shown while the smoothed one is made, then replaced by
// it; an instant on a source frame shows its frame at once.
TEST_F(Scrub, ASeekToASmoothedInstantShowsTheSourceFrameOnTheWayThenTheSmoothedFrame) {
    const MediaTime any = MediaTime::positiveInfinity(), none = MediaTime::zero();
    struct Case {
        const char* what;
        MediaTime toleranceBefore;
        int64_t keyframeFirstAbovePixels;
        int target;
        std::vector<int> shown;
    };
    for (const Case& c : {
             Case{"an exact seek between source frames", none, 0, 75, {1075, 75}},
             Case{"an exact seek onto a source frame", none, 0, 80, {80}},
             Case{"a drag over a large picture", any, 0, 75, {60, 1075, 75}},
         }) {
        SCOPED_TRACE(c.what);
        sink = std::make_shared<RecordingSink>(Size{8, 6});
        auto player = makePlayer(c.keyframeFirstAbovePixels, 1 << 30, true);
        ASSERT_TRUE(sink->waitFor([](const RecordingSink::Shown& s) { return s.index == 0; }));
        const size_t before = sink->shown().size();
        player->seek(frameTime(c.target), c.toleranceBefore, none);
        EXPECT_EQ(shownUntil(before, c.target), c.shown);
        EXPECT_EQ(sink->shown().back().time, frameTime(c.target));
    }
}

TEST_F(Scrub, ANewerPositionStopsTheReadOfAnOlderOne) {
    // Frames from 200 on take forever to decode: only an interruption ends that read.
    auto player = makePlayer(0, 200);
    ASSERT_TRUE(sink->waitFor([](const RecordingSink::Shown& s) { return s.index == 0; }));
    const size_t before = sink->shown().size();
    player->seek(frameTime(215), MediaTime::positiveInfinity(), MediaTime::zero());
    ASSERT_TRUE(testing::waitUntil([&] { return log->holding.load(); }));
    player->seek(frameTime(45), MediaTime::positiveInfinity(), MediaTime::zero());
    // The older position's keyframe may have shown; its exact frame never does.
    const std::vector<int> shown = shownUntil(before, 45);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 215), 0);
    EXPECT_EQ(shown.back(), 45);
    EXPECT_GE(log->interrupted.load(), 1) << "the held read ended by its interruption";
    EXPECT_NE(player->status(), PlayerStatus::failed) << "a stopped read is no failure";
}

}  // namespace
}  // namespace vantro
