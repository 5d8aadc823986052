#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "Media/ExportSession.h"
#include "Media/ffmpeg/FFmpegBackend.h"
#include "Media/ffmpeg/FFmpegExportControl.h"
#include "Media/ffmpeg/FFmpegExportFile.h"
#include "Media/ffmpeg/FFmpegExportMovie.h"
#include "Media/ffmpeg/FFmpegExportPipeline.h"
#include "Media/ffmpeg/FFmpegExportSessionThread.h"
#include "Media/ffmpeg/FFmpegExportSound.h"

namespace vantro {
namespace {

constexpr int kMaximumFrameRate = 240;

// The session's own thread ("export encode") prepares the movie, runs the pipeline on itself as
// its encoding stage, publishes the file and runs the completion.
class FFmpegExportSession final : public ExportSession {
  public:
    explicit FFmpegExportSession(const MutableComposition& composition)
        : composition_(composition) {}

    ~FFmpegExportSession() override {
        control_.cancel();
        // Before the members the threads use.
        threads_.clear();
    }

    void setOutputURL(const std::string& path) override { outputURL_ = path; }
    const std::string& outputURL() const override { return outputURL_; }
    void setOutputFileType(const std::string& type) override { fileType_ = type; }
    void setShouldOptimizeForNetworkUse(bool optimize) override { faststart_ = optimize; }
    void setVideoComposition(std::shared_ptr<const VideoComposition> composition) override {
        videoComposition_ = std::move(composition);
    }
    void setAudioMix(const AudioMix& mix) override { audioMix_ = std::make_shared<AudioMix>(mix); }
    void setVideoSettings(const ExportVideoSettings& settings) override {
        videoSettings_ = settings;
    }

    void exportAsynchronously(std::function<void()> completion) override {
        ExportStatus expected = ExportStatus::waiting;
        if (!status_.compare_exchange_strong(expected, ExportStatus::exporting)) {
            // Cancelled before it began, or started twice: the completion still runs once, on a
            // thread the session's end waits for.
            if (completion)
                threads_.emplace_back("export skipped", [c = std::move(completion)] { c(); });
            return;
        }
        threads_.emplace_back("export encode", [this, completion = std::move(completion)] {
            control_.guarded([this] { run(); });
            if (control_.failed())
                status_ = ExportStatus::failed;
            // Nothing of the session is touched after this: the completion may release it.
            if (completion)
                completion();
        });
    }

    float progress() const override { return progress_.load(); }
    ExportStatus status() const override { return status_.load(); }
    std::optional<MediaError> error() const override { return control_.error(); }
    void cancelExport() override {
        control_.cancel();
        ExportStatus expected = ExportStatus::waiting;
        status_.compare_exchange_strong(expected, ExportStatus::cancelled);
    }

  private:
    MediaStatus validate() const {
        if (!exportContainerOfFileType(fileType_))
            return MediaError(MediaErrorKind::unsupported,
                              "unsupported output file type \"" + fileType_ + "\"");
        if (videoSettings_.frameRate < 0 || videoSettings_.frameRate > kMaximumFrameRate)
            return MediaError(
                MediaErrorKind::invalid,
                "cannot write " + std::to_string(videoSettings_.frameRate) + " frames per second");
        if (composition_.tracksWithMediaType(MediaType::video).empty())
            return MediaError(MediaErrorKind::invalid,
                              "the composition has no video track to export");
        if (!(composition_.playbackDuration() > MediaTime::zero()))
            return MediaError(MediaErrorKind::invalid, "the composition is empty");
        return ff::ExportFile::check(outputURL_);
    }

    void run() {
        if (MediaStatus valid = validate(); !valid) {
            control_.fail(valid.error());
            status_ = ExportStatus::failed;
            return;
        }
        auto video = videoComposition_
                         ? videoComposition_
                         : VideoComposition::videoCompositionWithAsset(composition_, nullptr);
        if (videoSettings_.frameRate > 0) {
            // Another rate, the same picture: the frames between the source's come from the
            // smoothing the composition asks for, or repeat without it.
            auto retimed =
                std::make_shared<VideoComposition>(MediaTime::make(1, videoSettings_.frameRate),
                                                   video->renderSize(), video->handler());
            retimed->setSmoothing(video->smoothing());
            video = std::move(retimed);
        }
        const PictureSize picture =
            exportPictureSize(video->renderSize(), videoSettings_.maximumSize);
        const int width = picture.width, height = picture.height;
        control_.setPictureSize(width, height);
        const ExportEncoderSettings encoder = encoderSettingsOf(videoSettings_.quality);
        TimeRange range{MediaTime::zero(), composition_.playbackDuration()};
        bool hasAudio = !composition_.tracksWithMediaType(MediaType::audio).empty();
        if (const auto& trial = videoSettings_.trial) {
            const MediaTime start = std::clamp(trial->start, MediaTime::zero(), range.end());
            const MediaTime end = std::min(trial->end(), range.end());
            if (end > start)
                range = {start, end - start};
            hasAudio = false;
        }

        ff::ExportFile file(outputURL_);
        {
            ff::ExportMovie movie;
            MediaStatus opened =
                movie.open({file.temporaryPath(), exportContainerOfFileType(fileType_)->muxer,
                            width, height, video->frameDuration(), encoder.crf, encoder.preset,
                            hasAudio, ff::ExportSound::kSampleRate, faststart_});
            if (!opened)
                control_.fail(opened.error());
            if (!control_.stopping())
                control_.guarded([&] {
                    ff::runExportPipeline({composition_, *video, width, height, range.duration,
                                           hasAudio, audioMix_, range.start},
                                          movie, control_, progress_);
                });
        }
        // From here a cancel is too late: the movie is published and the export completes.
        if (control_.commit()) {
            if (MediaStatus published = file.publish(); !published)
                control_.fail(published.error());
        }
        if (control_.cancelled() && !control_.failed()) {
            status_ = ExportStatus::cancelled;
        } else if (control_.failed()) {
            status_ = ExportStatus::failed;
        } else {
            progress_ = 1.0f;
            status_ = ExportStatus::completed;
        }
    }

    const MutableComposition composition_;
    std::string outputURL_;
    std::string fileType_ = kAVFileTypeQuickTimeMovie;
    bool faststart_ = false;
    std::shared_ptr<const VideoComposition> videoComposition_;
    std::shared_ptr<const AudioMix> audioMix_;
    ExportVideoSettings videoSettings_;

    std::atomic<float> progress_{0.0f};
    std::atomic<ExportStatus> status_{ExportStatus::waiting};
    ff::ExportControl control_;
    // The encode thread and the completions of exports that never began.
    std::vector<ff::ExportSessionThread> threads_;
};

}  // namespace

std::shared_ptr<ExportSession> ff::makeExportSession(const MutableComposition& composition,
                                                     const std::string& presetName) {
    if (presetName != kAVAssetExportPresetHighestQuality)
        return nullptr;
    if (composition.tracks().empty())
        return nullptr;
    return std::make_shared<FFmpegExportSession>(composition);
}

}  // namespace vantro
