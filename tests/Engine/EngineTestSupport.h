/*
 * Builds assets in memory from hand-filled track records and swaps the global main queue for one
 * the test drains itself. A test installs the queue first and then makes the assets and the
 * objects under test; work posted to the queue waits until the test runs it. Lengths are put on a
 * 600 timescale, so 10 s is 6000/600.
 */
#pragma once

// Small fixtures for engine tests: assets made from probed-looking tracks (no file behind them)
// and a hub with a manual main queue.

#include <memory>
#include <string>

#include "Core/ManualMainQueue.h"
#include "Media/Asset.h"

namespace vantro::testing {

struct FakeAssetOptions {
    double seconds = 10.0;
    double width = 320;
    double height = 180;
    bool audio = true;
    double audioSeconds = -1;  // the sound's own length; negative: as long as the picture
    bool video = true;
    AffineTransform transform;
    std::string url = "/nonexistent/clip.mp4";
};

inline std::shared_ptr<Asset> makeFakeAsset(const FakeAssetOptions& o = {}) {
    MediaTime duration = MediaTime::makeWithSeconds(o.seconds, 600);
    std::vector<std::shared_ptr<const AssetTrack>> tracks;
    // Ids count the tracks really added, so the sound gets 2 beside a picture and 1 alone; its
    // streamIndex is 1 either way.
    int32_t id = 1;
    if (o.video) {
        auto v = std::make_shared<AssetTrack>();
        v->assetURL = o.url;
        v->trackID = id++;
        v->streamIndex = 0;
        v->mediaType = MediaType::video;
        v->naturalSize = {o.width, o.height};
        v->preferredTransform = o.transform;
        v->timeRange = {MediaTime::zero(), duration};
        v->nominalFrameRate = 30;
        tracks.push_back(v);
    }
    if (o.audio) {
        auto a = std::make_shared<AssetTrack>();
        a->assetURL = o.url;
        a->trackID = id++;
        a->streamIndex = 1;
        a->mediaType = MediaType::audio;
        // Zero is a real length here and gives an empty range. With seconds 10 and audioSeconds 4
        // the sound ends at 4 s while the asset's duration stays 10 s.
        a->timeRange = {MediaTime::zero(), o.audioSeconds < 0
                                               ? duration
                                               : MediaTime::makeWithSeconds(o.audioSeconds, 600)};
        a->sampleRate = 48000;
        a->channelCount = 2;
        tracks.push_back(a);
    }
    return std::make_shared<Asset>(o.url, duration, std::move(tracks), std::nullopt);
}

inline std::shared_ptr<Asset> makeFakeAsset(double seconds, bool audio = true) {
    FakeAssetOptions o;
    o.seconds = seconds;
    o.audio = audio;
    return makeFakeAsset(o);
}

// Installs a manual main queue for the test's lifetime.
class ScopedManualQueue {
  public:
    ScopedManualQueue() : queue_(std::make_shared<ManualMainQueue>()) { setMainQueue(queue_); }
    // Sets null and not the queue installed before, so two of these must not be nested.
    ~ScopedManualQueue() { setMainQueue(nullptr); }
    ManualMainQueue& operator*() { return *queue_; }
    ManualMainQueue* operator->() { return queue_.get(); }

  private:
    std::shared_ptr<ManualMainQueue> queue_;
};

}  // namespace vantro::testing
