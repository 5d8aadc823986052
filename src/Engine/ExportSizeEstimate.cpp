#include "Engine/ExportSizeEstimate.h"

#include <algorithm>
#include <filesystem>

#include "Core/MainQueue.h"
#include "Engine/ExportFolder.h"
#include "Engine/VideoCompositor.h"
#include "Media/ExportSession.h"

namespace vantro {
namespace fs = std::filesystem;

std::shared_ptr<ExportSizeEstimate> ExportSizeEstimate::start(const VideoCompositor& compositor,
                                                              const ExportOptions& options,
                                                              Done done) {
    const MutableComposition& composition = compositor.mixComposition();
    const double whole = composition.playbackDuration().seconds();
    if (!compositor.videoComposition() || !(whole > 0))
        return nullptr;
    std::shared_ptr<ExportSizeEstimate> estimate(new ExportSizeEstimate());
    estimate->compositor_ = &compositor;
    estimate->options_ = options;
    estimate->done_ = std::move(done);
    estimate->wholeSeconds_ = whole;
    estimate->withSound_ = !composition.tracksWithMediaType(MediaType::audio).empty();
    // Stretches spread over the movie, so a slowed or busier part weighs in as it will.
    const double length = std::min(kTrialSeconds, whole);
    const int trials = whole >= kTrials * 2 * kTrialSeconds ? kTrials : 1;
    for (int i = 0; i < trials; ++i) {
        const double centre = whole * (i + 0.5) / trials;
        const double from = std::clamp(centre - length / 2, 0.0, whole - length);
        estimate->trials_.push_back(
            {MediaTime::makeWithSeconds(from, 600), MediaTime::makeWithSeconds(length, 600)});
    }
    if (!estimate->startTrial())
        return nullptr;
    return estimate;
}

bool ExportSizeEstimate::startTrial() {
    const MutableComposition& composition = compositor_->mixComposition();
    auto video = compositor_->videoComposition();
    auto session = ExportSession::make(composition, kAVAssetExportPresetHighestQuality);
    if (!session || !video)
        return false;
    trialPath_ = ExportFolder::newFileURL(options_.container->extension);
    ExportVideoSettings settings = videoSettingsFor(options_, video->renderSize());
    settings.trial = trials_[next_];
    session->setOutputURL(trialPath_);
    session->setOutputFileType(options_.container->fileType);
    session->setShouldOptimizeForNetworkUse(true);
    session->setVideoComposition(video);
    session->setVideoSettings(settings);
    session_ = session;
    std::weak_ptr<ExportSizeEstimate> weak = weak_from_this();
    session->exportAsynchronously([weak] {
        mainQueue().async([weak] {
            if (auto self = weak.lock())
                self->trialFinished();
        });
    });
    return true;
}

ExportSizeEstimate::~ExportSizeEstimate() {
    if (session_) {
        session_->cancelExport();
        session_.reset();  // joins the trial's threads
    }
    std::error_code ec;
    fs::remove(trialPath_, ec);
}

void ExportSizeEstimate::trialFinished() {
    auto session = std::move(session_);
    std::error_code ec;
    const bool completed = session && session->status() == ExportStatus::completed;
    const auto written = completed ? fs::file_size(trialPath_, ec) : 0;
    fs::remove(trialPath_, ec);
    if (!completed)
        return end(std::nullopt);
    triedBytes_ += static_cast<double>(written);
    triedSeconds_ += trials_[next_].duration.seconds();
    if (++next_ < trials_.size()) {
        if (!startTrial())
            end(std::nullopt);
        return;
    }
    double bytes = triedBytes_ * wholeSeconds_ / std::max(1e-3, triedSeconds_);
    if (withSound_)
        bytes += kExportAudioBitRate / 8.0 * wholeSeconds_;
    end(static_cast<int64_t>(bytes));
}

void ExportSizeEstimate::end(std::optional<int64_t> bytes) {
    if (auto done = std::move(done_))
        done(bytes);
}

}  // namespace vantro
