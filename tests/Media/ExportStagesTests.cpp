#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "ExportTestsSupport.h"
#include "Media/VideoComposition.h"
#include "Media/ffmpeg/FFmpegCodecFailure.h"
#include "Media/ffmpeg/FFmpegExportControl.h"
#include "Media/ffmpeg/FFmpegExportDecodeStage.h"
#include "Media/ffmpeg/FFmpegExportMovie.h"
#include "Media/ffmpeg/FFmpegExportPicturePool.h"
#include "Media/ffmpeg/FFmpegExportRenderStage.h"
#include "Media/ffmpeg/FFmpegMuxer.h"

namespace vantro {
namespace {

using namespace vantro::testing;

// Runs `body` on a thread of its own and says whether it returned within `seconds`. A body that
// hangs is left behind (its thread is let go), so the test fails instead of hanging.
bool returnsWithin(double seconds, std::function<void()> body) {
    auto done = std::make_shared<std::promise<void>>();
    auto returned = done->get_future();
    std::thread([done, body = std::move(body)] {
        body();
        done->set_value();
    }).detach();
    return returned.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
}

struct Source {
    TempDir dir;
    MutableComposition composition;
    std::shared_ptr<const VideoComposition> video;
    MediaTime frameDuration;
};

std::shared_ptr<Source> makeSource() {
    auto s = std::make_shared<Source>();
    auto asset = Asset::assetWithURL(makeClip(s->dir, "clip", {.seconds = 1.0, .audio = false}));
    insertSource(s->composition, *asset);
    s->video = VideoComposition::videoCompositionWithAsset(s->composition, nullptr);
    s->frameDuration = s->video->frameDuration();
    return s;
}

// A stage left waiting by the one after it (a full queue, a pool whose pictures are all still
// being encoded) ends with its owner: leaving early, say on a failure of the encoding side, never
// strands a stage's thread or waits for it forever. Nothing here stops the export: only the
// stages' own ends wake them.
TEST(ExportStages, AStageWaitingOnTheNextEndsWithItsOwner) {
    auto source = makeSource();
    const int width = static_cast<int>(source->video->renderSize().width);
    const int height = static_cast<int>(source->video->renderSize().height);
    struct Case {
        const char* name;
        bool withRender;  // else only decoding, into a queue nobody takes from
    } cases[] = {{"decode on a full queue", false}, {"render on a pool in use", true}};
    for (const Case& k : cases) {
        // Shared with the body, which may outlive this test if a stage hangs.
        auto tookOne = std::make_shared<bool>(false);
        const bool ended = returnsWithin(30, [k, source, width, height, tookOne] {
            ff::ExportControl control;
            ff::DecodedFrames decoded(1);
            ff::RenderedFrames rendered(4);
            ff::ExportPicturePool pool(width, height, 1);
            ff::ExportDecodeStage decode(
                source->composition, source->frameDuration,
                {MediaTime::zero(), source->composition.playbackDuration()}, decoded, control);
            if (!k.withRender) {
                // One taken, so the next push fills the queue and the one after it waits.
                *tookOne = decoded.pop().has_value();
                return;
            }
            ff::ExportRenderStage render(*source->video, {width, height, false}, decoded, pool,
                                         rendered, control);
            // The only pooled picture stays with the encoder: the next frame waits for it.
            auto held = rendered.pop();
            *tookOne = held.has_value();
        });
        ASSERT_TRUE(ended) << k.name;
        EXPECT_TRUE(*tookOne) << k.name;
    }
}

// The first failure is the export's error, whatever fails after it; a stop wakes what the
// pipeline waits on, also when the pipeline starts after the stop; a cancel is no error.
TEST(ExportStages, TheControlKeepsTheFirstFailureAndWakesThePipeline) {
    ff::ExportControl control;
    int wakes = 0;
    control.setWake([&] { ++wakes; });
    EXPECT_FALSE(control.stopping());
    EXPECT_EQ(wakes, 0);
    control.fail(MediaError("writing the movie failed: No space left on device"));
    control.fail(MediaError("reading the sound failed: cut short"));
    ASSERT_TRUE(control.error());
    EXPECT_EQ(control.error()->message(), "writing the movie failed: No space left on device");
    EXPECT_TRUE(control.failed());
    EXPECT_EQ(wakes, 2);

    ff::ExportControl cancelled;
    cancelled.cancel();
    int late = 0;
    cancelled.setWake([&] { ++late; });
    EXPECT_EQ(late, 1) << "a pipeline set up after the cancel is woken at once";
    EXPECT_TRUE(cancelled.stopping());
    EXPECT_FALSE(cancelled.failed());
    EXPECT_FALSE(cancelled.error());
    cancelled.setWake(nullptr);
    cancelled.cancel();
    EXPECT_EQ(late, 1) << "a cleared wake is not called";
}

// Running out of memory is told by the failure's kind, never guessed from its words: an
// allocation that failed in a library says so in the size of the pictures, with its own words
// after them; our own (std::bad_alloc in a stage) says it alone; other failures stay as they are.
TEST(ExportStages, OutOfMemoryIsTheFailuresKindAndSaysThePictureSize) {
    struct Case {
        const char* name;
        std::function<void(ff::ExportControl&)> fail;
        MediaErrorKind kind;
        std::string message;
    } cases[] = {
        {"a library's allocation",
         [](ff::ExportControl& c) {
             c.fail(
                 ff::codecFailure("out of memory", AVERROR(ENOMEM), MediaErrorKind::outOfMemory));
         },
         MediaErrorKind::outOfMemory,
         "not enough memory to export pictures of 1920x1080 (out of memory: Cannot allocate "
         "memory)"},
        {"an encoder's code",
         [](ff::ExportControl& c) {
             c.fail(ff::codecFailure("encoding the picture failed", AVERROR(ENOMEM)));
         },
         MediaErrorKind::outOfMemory,
         "not enough memory to export pictures of 1920x1080 (encoding the picture failed: Cannot "
         "allocate memory)"},
        {"a stage's bad_alloc",
         [](ff::ExportControl& c) { c.guarded([] { throw std::bad_alloc(); }); },
         MediaErrorKind::outOfMemory, "not enough memory to export pictures of 1920x1080"},
        {"a stage's thread without room for its stack",
         [](ff::ExportControl& c) {
             c.guarded([] {
                 throw std::system_error(
                     std::make_error_code(std::errc::resource_unavailable_try_again));
             });
         },
         MediaErrorKind::outOfMemory, "not enough memory to export pictures of 1920x1080"},
        {"a full disk",
         [](ff::ExportControl& c) {
             c.fail(ff::codecFailure("writing the movie failed", AVERROR(ENOSPC)));
         },
         MediaErrorKind::io, "writing the movie failed: No space left on device"},
        {"a damaged stream",
         [](ff::ExportControl& c) {
             c.fail(ff::codecFailure("encoding the picture failed", AVERROR_INVALIDDATA));
         },
         MediaErrorKind::decode,
         "encoding the picture failed: Invalid data found when processing input"},
        {"an encoder's refusal",
         [](ff::ExportControl& c) {
             c.fail(ff::codecFailure("encoding the picture failed", AVERROR(EINVAL)));
         },
         MediaErrorKind::encode, "encoding the picture failed: Invalid argument"},
    };
    for (const Case& k : cases) {
        ff::ExportControl control;
        control.setPictureSize(1920, 1080);
        k.fail(control);
        ASSERT_TRUE(control.error()) << k.name;
        EXPECT_EQ(describe(control.error()->kind()), std::string(describe(k.kind))) << k.name;
        EXPECT_EQ(control.error()->message(), k.message) << k.name;
        EXPECT_TRUE(control.failed()) << k.name;
    }
}

// A movie on a full disk fails at the step that hits it (the header or a later write, as the
// buffering decides), and finishing it afterwards still says why instead of closing it as if all
// was well.
TEST(ExportStages, AMovieOnAFullDiskFailsAndFinishingSaysWhy) {
    ff::ExportMovie movie;
    MediaStatus step = movie.open({.path = "/dev/full",
                                   .width = 64,
                                   .height = 64,
                                   .frameDuration = MediaTime::make(1, 30),
                                   .withSound = true});
    auto picture = ff::VideoEncoder::makePicture(64, 64);
    ASSERT_TRUE(picture);
    std::vector<float> sound(2 * 1600, 0.25f);
    // Noise, so the encoder has plenty to write.
    uint32_t noise = 1;
    for (int64_t index = 0; index < 300 && step; ++index) {
        for (int plane = 0; plane < 3; ++plane)
            for (int y = 0; y < (plane ? 32 : 64); ++y)
                for (int x = 0; x < (plane ? 32 : 64); ++x)
                    picture->data[plane][y * picture->linesize[plane] + x] =
                        static_cast<uint8_t>((noise = noise * 1664525u + 1013904223u) >> 24);
        step = movie.writeSound(sound.data(), 1600);
        if (step)
            step = movie.writePicture(picture.get(), index);
    }
    ASSERT_FALSE(step) << "nothing can be written to a full disk";
    EXPECT_NE(step.error().message().find("No space left on device"), std::string::npos)
        << step.error().message();
    MediaStatus finished = movie.finish();
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error(), step.error()) << finished.error().message();
}

}  // namespace
}  // namespace vantro
