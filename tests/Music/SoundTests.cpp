/*
 * Drives one Sound through availability checks, downloads, failures and retries, with the test
 * playing both the resource system and the main queue. A fake request does nothing until the test
 * answers or finishes it, and work posted to the main queue waits for runPending, so the moments
 * before and after each step can be inspected. Observers and the completion callback append to
 * vectors in the fixture, which gives the exact sequence of states, fractions and results.
 * Creation makes the first request and a load that needs one adds another, so made[0] is the
 * creation check and made.back() is the latest load.
 */
#include <gtest/gtest.h>

#include "Core/Lifetime.h"
#include "Core/ManualMainQueue.h"
#include "Music/Sound.h"
#include "MusicTestSupport.h"

namespace vantro {
namespace {

using testing::FakeRequest;
using testing::FakeRequests;

class SoundTest : public ::testing::Test {
  protected:
    // The queue must be installed before a Sound is created, because the answer to the creation
    // check is passed on through it. TearDown removes it so that no later test posts into this
    // one.
    void SetUp() override { setMainQueue(queue); }
    void TearDown() override { setMainQueue(nullptr); }

    std::shared_ptr<Sound> make() {
        auto s = Sound::create(requests, "", "1:01", "Lanterns", "lanterns_by_x_vantro", "mp3");
        // Record every published state, after the creation check has been issued.
        s->state.bind(observer, true, {kNew},
                      [this](const SoundState& v, ObservableOptions) { states.push_back(v); });
        // Like the state binding, this skips the current value, so the vector holds only fractions
        // set after creation.
        s->progressValue.bind(
            progressObserver, true, {kNew},
            [this](const double& v, ObservableOptions) { fractions.push_back(v); });
        return s;
    }

    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>();
    std::shared_ptr<FakeRequests> requests = std::make_shared<FakeRequests>();
    Lifetime observer, progressObserver;
    std::vector<SoundState> states;
    std::vector<double> fractions;
    std::vector<SoundLoadResult> results;
    // Appending rather than overwriting lets tests count completions and notice one that comes
    // twice or too early.
    Sound::LoadCompletion record = [this](SoundLoadResult r) { results.push_back(r); };
};

TEST_F(SoundTest, CreationChecksAvailabilityWithAThrowAwayRequest) {
    auto sound = make();
    ASSERT_EQ(requests->made.size(), 1u);
    auto probe = requests->made[0];
    EXPECT_EQ(probe->tags(), std::set<std::string>{"lanterns_by_x_vantro"});
    EXPECT_EQ(probe->ends, 1);  // ended right after the check was issued
    EXPECT_EQ(sound->state.value(), SoundState::unloaded);
    probe->answer(true);
    EXPECT_TRUE(states.empty());  // the answer moves to the main queue first
    queue->runPending();
    EXPECT_EQ(states, std::vector<SoundState>{SoundState::downloaded});
    // The creation check is not kept as the sound's request; only a load sets that.
    EXPECT_EQ(sound->request(), nullptr);
}

TEST_F(SoundTest, LoadOfAPresentTrackSucceedsWithoutDownloading) {
    auto sound = make();
    requests->answerChecks({sound->tag});
    queue->runPending();
    // Drops the downloaded state from the creation check, so anything recorded later comes from
    // the load.
    states.clear();

    sound->load(record);
    auto request = requests->made.back();
    EXPECT_EQ(sound->request(), request);
    EXPECT_EQ(request->ends, 1);
    request->answer(true);
    ASSERT_EQ(results.size(), 1u);  // delivered on the answering thread, not the main queue
    EXPECT_TRUE(results[0].succeeded());
    EXPECT_EQ(results[0].request, request);
    queue->runPending();
    // The state was already downloaded, so a load that finds the track publishes nothing and never
    // begins a download.
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(request->begins, 0);
}

TEST_F(SoundTest, LoadOfAMissingTrackDownloadsWithProgressToOne) {
    auto sound = make();
    // With no tags listed, the creation check finds the track missing.
    requests->answerChecks({});
    queue->runPending();
    states.clear();

    sound->load(record);
    auto request = requests->made.back();
    request->answer(false);
    ASSERT_EQ(request->begins, 1);
    EXPECT_EQ(request->ends, 2);  // after the check and after the download began
    queue->runPending();
    EXPECT_EQ(states, std::vector<SoundState>{SoundState::downloading});

    for (double f : {0.25, 0.5, 1.0})
        request->progress().setFractionCompleted(f);
    // Reaching 1.0 ends the observation of the progress, which is why 0.75 is absent from the
    // fractions below.
    EXPECT_FALSE(sound->observer()->isValid());
    request->progress().setFractionCompleted(0.75);  // nobody listens after 1.0
    queue->runPending();
    EXPECT_EQ(fractions, (std::vector<double>{0.25, 0.5, 1.0}));
    EXPECT_EQ(sound->progressValue.value(), 1.0);

    // An empty error means success. Both the state change and the completion then wait for the
    // queue.
    request->finish(std::nullopt);
    EXPECT_TRUE(results.empty());  // reported on the main queue
    queue->runPending();
    EXPECT_EQ(states, (std::vector<SoundState>{SoundState::downloading, SoundState::downloaded}));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].succeeded());
    EXPECT_EQ(results[0].request, request);
}

// A failure must drop both the request and its progress observer; otherwise a late update from the
// old request could move the progress of the next attempt.
TEST_F(SoundTest, AFailedDownloadReturnsToUnloadedAndALaterLoadTriesAgain) {
    auto sound = make();
    requests->answerChecks({});
    queue->runPending();
    states.clear();

    sound->load(record);
    auto request = requests->made.back();
    request->answer(false);
    request->progress().setFractionCompleted(0.4);
    request->finish(ResourceError{"the transfer stalled"});
    queue->runPending();
    EXPECT_EQ(states, (std::vector<SoundState>{SoundState::downloading, SoundState::unloaded}));
    ASSERT_EQ(results.size(), 1u);
    ASSERT_FALSE(results[0].succeeded());
    EXPECT_EQ(results[0].error->localizedDescription, "the transfer stalled");
    EXPECT_EQ(sound->request(), nullptr);           // the failed request is not kept
    request->progress().setFractionCompleted(0.9);  // the old request is no longer observed
    queue->runPending();
    // The last fraction before the failure stays visible until the next load resets it.
    EXPECT_EQ(sound->progressValue.value(), 0.4);

    // The retry makes a new request, checks and downloads again, and its ring starts at 0.
    sound->load(record);
    // Still the one result from the failure: the retry starts a new check and does not complete at
    // once.
    ASSERT_EQ(results.size(), 1u);
    auto retry = requests->made.back();
    ASSERT_NE(retry, request);
    EXPECT_EQ(sound->request(), retry);
    EXPECT_EQ(sound->progressValue.value(), 0.0);
    retry->answer(false);
    ASSERT_EQ(retry->begins, 1);
    retry->progress().setFractionCompleted(1.0);
    retry->finish(std::nullopt);
    queue->runPending();
    EXPECT_EQ(states, (std::vector<SoundState>{SoundState::downloading, SoundState::unloaded,
                                               SoundState::downloading, SoundState::downloaded}));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[1].succeeded());
    EXPECT_EQ(results[1].request, retry);
    EXPECT_EQ(sound->progressValue.value(), 1.0);
    // The failed request was begun only once, so the second download ran entirely on the new one.
    EXPECT_EQ(request->begins, 1);
}

// A load that finds a kept request completes immediately with success, even though the download is
// still running. Success therefore means that a request is held, not that the state is downloaded.
TEST_F(SoundTest, ASecondLoadDuringADownloadReportsTheKeptRequestAtOnce) {
    auto sound = make();
    sound->load(record);
    auto request = requests->made.back();
    request->answer(false);
    // The queue has not run since the first load, so this result is delivered directly and not
    // through the queue.
    sound->load(record);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].succeeded());
    EXPECT_EQ(request->begins, 1);
    request->finish(std::nullopt);
    queue->runPending();
    // One result came from the second load at once, the other from the first load when its
    // download finished.
    EXPECT_EQ(results.size(), 2u);
    EXPECT_EQ(sound->state.value(), SoundState::downloaded);
}

// The creation check can be answered late. Its negative answer overwrites even playing, because
// the current state is not consulted.
TEST_F(SoundTest, ACheckThatFindsNothingSetsUnloadedWhateverTheState) {
    auto sound = make();
    sound->state = SoundState::playing;
    states.clear();
    requests->made[0]->answer(false);
    queue->runPending();
    EXPECT_EQ(states, std::vector<SoundState>{SoundState::unloaded});
}

}  // namespace
}  // namespace vantro
