#include "Engine/VideoCompositorImpl.h"

#include <atomic>
#include <chrono>
#include <utility>

#include "Core/Console.h"
#include "Core/MainQueue.h"
#include "Core/RedactorMediator.h"
#include "Core/ThreadName.h"
#include "Core/ThreadPriority.h"
#include "Core/TimeLeftEstimate.h"
#include "Effects/EffectType.h"
#include "Engine/ExportFolder.h"
#include "Engine/MovieReadBack.h"
#include "Engine/SegmentManager.h"
#include "Media/Asset.h"
#include "Media/ExportSession.h"

namespace vantro {
namespace {

constexpr int32_t kTimescale = 600;

// Rounds times to one timescale, so run boundaries are computed alike everywhere: a 0.1 s slice is
// 60 units.
MediaTime at600(double seconds) {
    return MediaTime::makeWithSeconds(seconds, kTimescale);
}

}  // namespace

// What the progress ticks of one export share: whether it has ended, and the rate it moved at.
struct VideoCompositorImpl::ProgressWatch {
    std::atomic<bool> finished{false};
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    TimeLeftEstimate timeLeft;
};

std::shared_ptr<VideoCompositorImpl> VideoCompositorImpl::make(
    std::shared_ptr<SegmentManager> segmentManager, std::shared_ptr<RedactorMediator> mediator) {
    return std::shared_ptr<VideoCompositorImpl>(
        new VideoCompositorImpl(std::move(segmentManager), std::move(mediator)));
}

VideoCompositorImpl::VideoCompositorImpl(std::shared_ptr<SegmentManager> segmentManager,
                                         std::shared_ptr<RedactorMediator> mediator)
    : videoComposition_(VideoComposition::videoCompositionWithAsset(MutableComposition(), nullptr)),
      segmentManager_(std::move(segmentManager)),
      redactorMediator_(std::move(mediator)) {}

void VideoCompositorImpl::setMusicURL(std::optional<std::string> url) {
    if (url != musicURL_)
        musicAsset_ = nullptr;
    musicURL_ = std::move(url);
}

void VideoCompositorImpl::useMusicAsset(const std::string& url, std::shared_ptr<Asset> music) {
    if (musicURL_ == url)
        musicAsset_ = std::move(music);
}

std::shared_ptr<PlayerItem> VideoCompositorImpl::makePlayerItem(
    const std::shared_ptr<Asset>& asset) {
    mixComposition_ = MutableComposition();
    if (asset)
        insertSourceTracks(*asset);
    retime();
    const double trimOffset = cutToTrim();
    // Laid after the cut, so the music starts with the trimmed video.
    if (musicURL_)
        layMusic(*musicURL_);
    auto video = VideoComposition::videoCompositionWithAsset(
        mixComposition_, makeHandler(segmentManager_, trimOffset));
    video->setSmoothing(frameSmoothing_);
    videoComposition_ = video;
    auto item = PlayerItem::make(mixComposition_);
    item->setAudioMix(audioMix_);
    item->setVideoComposition(videoComposition_);
    currentPlayerItem_ = item;
    return item;
}

// Sound goes in before the picture, so with sound present it is the front track, where
// fillAudioMix() looks for it. A failed insert is logged and the build goes on.
void VideoCompositorImpl::insertSourceTracks(const Asset& asset) {
    TimeRange whole{MediaTime::zero(), asset.duration()};
    if (auto audio = asset.firstTrack(MediaType::audio)) {
        auto track =
            mixComposition_.addMutableTrack(MediaType::audio, MutableComposition::kInvalidTrackID);
        if (auto inserted = track->insertTimeRange(whole, audio, MediaTime::zero()); !inserted)
            consoleLog(inserted.error().message());
    }
    if (auto video = asset.firstTrack(MediaType::video)) {
        auto track =
            mixComposition_.addMutableTrack(MediaType::video, MutableComposition::kInvalidTrackID);
        if (auto inserted = track->insertTimeRange(whole, video, MediaTime::zero()); !inserted)
            consoleLog(inserted.error().message());
        else
            track->setPreferredTransform(video->preferredTransform);
    }
}

// Joins neighbouring slices of equal speed into runs and scales each run once. t is output time,
// to which a slice adds d / g, so speeds must be above zero. With 0.1 s slices at speeds 1, 2, 2,
// 1, t goes 0, 0.1, 0.15, 0.2, and the run from 0.1 to 0.2 is scaled at speed 2.
void VideoCompositorImpl::retime() {
    auto slices = segmentManager_->currentSegments();
    double d = slices->segmentDuration();
    double t = 0, runStart = 0, previous = 1.0;
    bool inRun = false;
    // The sentinel slice at speed 1 closes a run that reaches the last slice.
    size_t n = slices->count();
    for (size_t i = 0; i <= n; ++i) {
        double g = i < n ? (*slices)[i].speed : 1.0;
        if (g != previous) {
            if (inRun)
                scaleRun(previous, runStart, t);
            // A change from one speed other than 1 to another closes the old run and opens the
            // next at the same t.
            inRun = g != 1.0;
            if (inRun)
                runStart = t;
        }
        t = t + d / g;
        previous = g;
    }
}

double VideoCompositorImpl::cutToTrim() {
    const auto& trim = redactorMediator_->trim.value();
    if (!trim)
        return 0;
    const OutputSpan kept = segmentManager_->currentSegments()->keptOutput(trim);
    // The end first, so the start's range is still where the slices put it.
    const MediaTime end = at600(kept.end), start = at600(kept.start);
    const MediaTime whole = mixComposition_.duration();
    if (end < whole)
        mixComposition_.removeTimeRange({end, whole - end});
    if (start > MediaTime::zero())
        mixComposition_.removeTimeRange({MediaTime::zero(), start});
    return start.seconds();
}

// Takes the run's bounds in output time. At speed 2 from 0.1 to 0.2, the 0.2 s of source starting
// at 0.1 is squeezed into 0.1 s. Runs must therefore come in order from the start.
void VideoCompositorImpl::scaleRun(double speed, double from, double to) {
    // Earlier runs are already scaled, so this run still has its source length at `from`.
    TimeRange range{at600(from), at600(speed * (to - from))};
    MediaTime duration = at600(to - from);
    const auto& tracks = mixComposition_.tracks();
    // Only the source tracks exist at this point; scaling both by the same range keeps sound and
    // picture together.
    if (!tracks.empty())
        tracks[0]->scaleTimeRange(range, duration);
    if (tracks.size() > 1)
        tracks[1]->scaleTimeRange(range, duration);
}

void VideoCompositorImpl::layMusic(const std::string& url) {
    const auto& tracks = mixComposition_.tracks();
    if (tracks.empty())
        return;
    // The music lies under the whole picture, also where the video's own sound is shorter.
    auto pictures = mixComposition_.tracksWithMediaType(MediaType::video);
    TimeRange video = (pictures.empty() ? tracks[0] : pictures[0])->timeRange();
    if (!musicAsset_)
        musicAsset_ = Asset::assetWithURL(url);
    auto audio = musicAsset_ ? musicAsset_->firstTrack(MediaType::audio) : nullptr;
    if (!audio) {
        consoleLog("No audio track in the music file " + url);
        return;
    }
    auto track =
        mixComposition_.addMutableTrack(MediaType::audio, MutableComposition::kInvalidTrackID);
    if (!track)
        return;
    MediaTime length = audio->timeRange.duration;
    if (length <= MediaTime::zero())
        return;  // nothing to repeat
    // Repetitions start one music length apart; each asks for the rest of the video, which
    // is more than a short file holds, so it takes what the file has.
    for (MediaTime p = MediaTime::zero(); p < video.end(); p = p + length) {
        MediaTime want = video.end() - p;
        TimeRange range{audio->timeRange.start, want < length ? want : length};
        if (auto inserted = track->insertTimeRange(range, audio, p); !inserted)
            consoleLog(inserted.error().message());
    }
}

VideoCompositionHandler VideoCompositorImpl::makeHandler(
    std::shared_ptr<const SegmentManager> segments, double outputOffset) {
    // Held weakly: the hub holds the item that holds this handler, and the timeline holds the hub.
    std::weak_ptr<const SegmentManager> weak = segments;
    return [weak, outputOffset](const VideoCompositionRequest& request) -> Image {
        auto segments = weak.lock();
        if (!segments)
            return request.sourceImage;
        // The slices' own output time: a trimmed composition starts `outputOffset` into it.
        double time = request.compositionSeconds() + outputOffset;
        if (segments->isFilteringNow()) {
            auto effect = segments->applyingEffect();
            return effect ? effect->apply(request.sourceImage, time) : request.sourceImage;
        }
        auto committed = segments->segments();
        if (committed->empty())
            return request.sourceImage;
        auto current = segments->currentSegments();
        std::shared_ptr<EffectType> effect = (*committed)[0].effect;
        if (auto i = current->sliceAtOutputTime(time))
            effect = (*current)[*i].effect;
        return effect ? effect->apply(request.sourceImage, time) : request.sourceImage;
    };
}

// Starts from an empty list, so repeated calls do not pile up parameters. A ramp with equal ends
// holds one constant volume over the whole composition.
void VideoCompositorImpl::fillAudioMix() {
    audioMix_.inputParameters.clear();
    const auto& tracks = mixComposition_.tracks();
    if (tracks.empty())
        return;
    TimeRange whole{MediaTime::zero(), mixComposition_.duration()};
    AudioMixInputParameters video(tracks.front()->trackID());
    video.setVolumeRamp(videoVolume_, videoVolume_, whole);
    audioMix_.inputParameters.push_back(video);
    if (musicURL_) {
        // layMusic() adds its track after the source tracks, which puts it at the back.
        AudioMixInputParameters music(tracks.back()->trackID());
        music.setVolumeRamp(musicVolume_, musicVolume_, whole);
        audioMix_.inputParameters.push_back(music);
    }
}

void VideoCompositorImpl::updateAudioMix() {
    fillAudioMix();
    if (currentPlayerItem_)
        currentPlayerItem_->setAudioMix(audioMix_);
}

void VideoCompositorImpl::export_(ExportCompletion completion, ExportFailure failure) {
    auto session = ExportSession::make(mixComposition_, kAVAssetExportPresetHighestQuality);
    if (!session) {
        consoleLog("The export could not start");
        if (failure)
            failure("The video could not be prepared for saving.");
        return;
    }
    const ExportContainer& container = *exportOptions_.container;
    session->setOutputURL(ExportFolder::newFileURL(container.extension));
    session->setOutputFileType(container.fileType);
    session->setShouldOptimizeForNetworkUse(true);
    // The smoothing chosen now, also when it changed after the item was built.
    auto video = std::make_shared<VideoComposition>(*videoComposition_);
    video->setSmoothing(frameSmoothing_);
    session->setVideoComposition(video);
    session->setVideoSettings(videoSettingsFor(
        exportOptions_, videoComposition_ ? videoComposition_->renderSize() : Size{}));
    fillAudioMix();
    session->setAudioMix(audioMix_);
    exportSession_ = session;
    auto completed = std::make_shared<std::atomic<bool>>(false);
    exportCompleted_ = completed;

    auto watch = std::make_shared<ProgressWatch>();
    redactorMediator_->savingSecondsLeft = std::nullopt;
    scheduleProgressTick(session, watch);
    std::weak_ptr<VideoCompositorImpl> weakSelf = weak_from_this();
    // Only the compositor owns the session, and it is released on the main thread, whose
    // destructor waits for this completion to return: so the plain pointer stays valid here, and
    // no export thread runs on once the compositor is gone.
    ExportSession* running = session.get();
    const MediaTime length = mixComposition_.playbackDuration();
    session->exportAsynchronously(
        [weakSelf, running, watch, completed, completion, failure, length] {
            watch->finished.store(true);
            ExportSession* session = running;
            float progress = session->progress();
            if (!weakSelf.expired()) {
                mainQueue().async([weakSelf, progress] {
                    if (auto self = weakSelf.lock())
                        self->redactorMediator_->savingProgress = progress;
                });
            }
            std::string url = session->outputURL();
            completed->store(session->status() == ExportStatus::completed);
            if (!completed->load()) {
                // A cancel was asked for by whoever stopped the export: it has no error to tell.
                if (session->status() == ExportStatus::cancelled) {
                    consoleLog("Export cancelled");
                    if (failure)
                        failure("The save was cancelled.");
                    return;
                }
                const auto error = session->error();
                const std::string why = error ? error->message() : std::string();
                consoleLog("Export failed: " + why);
                if (failure)
                    failure("The video could not be written: " + why);
                return;
            }
            if (const auto fault = movieReadBackFault(url, length)) {
                consoleLog("The exported file " + url + " does not read back: " + *fault);
                if (failure)
                    failure("The exported video could not be read back.");
                return;
            }
            if (completion)
                completion(url);
        });
}

std::string VideoCompositorImpl::stopExport() {
    auto session = std::move(exportSession_);
    if (!session)
        return {};
    std::string url = session->outputURL();
    session->cancelExport();
    session.reset();  // the last reference: joins the export's threads and its completion
    // A cancel after the movie was published changes nothing: the export completed.
    return std::exchange(exportCompleted_, nullptr)->load() ? url : std::string();
}

void VideoCompositorImpl::stopExportInBackground(StopCompletion stopped) {
    std::erase_if(stoppers_, [](const Stopper& s) { return s.ended->load(); });
    auto session = std::move(exportSession_);
    auto completed = std::exchange(exportCompleted_, nullptr);
    if (!session) {
        if (stopped)
            stopped({});
        return;
    }
    session->cancelExport();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::jthread thread([session = std::move(session), completed, stopped, ended]() mutable {
        nameThisThread("export stop");
        lowerThisThreadsPriority();
        const std::string url = session->outputURL();
        session.reset();  // joins the export's threads and its completion
        if (stopped)
            stopped(completed->load() ? url : std::string());
        ended->store(true);
    });
    stoppers_.push_back(Stopper{std::move(ended), std::move(thread)});
}

void VideoCompositorImpl::scheduleProgressTick(std::shared_ptr<ExportSession> session,
                                               std::shared_ptr<ProgressWatch> watch) {
    std::weak_ptr<VideoCompositorImpl> weakSelf = weak_from_this();
    std::weak_ptr<ExportSession> weakSession = session;
    mainQueue().asyncAfter(1.0, [weakSelf, weakSession, watch] {
        auto self = weakSelf.lock();
        auto session = weakSession.lock();
        if (!self || !session || watch->finished.load())
            return;
        const float progress = session->progress();
        const std::chrono::duration<double> elapsed =
            std::chrono::steady_clock::now() - watch->started;
        watch->timeLeft.add(elapsed.count(), progress);
        self->redactorMediator_->savingProgress = progress;
        self->redactorMediator_->savingSecondsLeft = watch->timeLeft.secondsLeft();
        self->scheduleProgressTick(session, watch);
    });
}

}  // namespace vantro
