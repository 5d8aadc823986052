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
    auto video = compositor.videoComposition();
    const double whole = composition.playbackDuration().seconds();
    if (!video || !(whole > 0))
        return nullptr;
    auto session = ExportSession::make(composition, kAVAssetExportPresetHighestQuality);
    if (!session)
        return nullptr;
    std::shared_ptr<ExportSizeEstimate> estimate(new ExportSizeEstimate());
    estimate->done_ = std::move(done);
    estimate->wholeSeconds_ = whole;
    estimate->trialSeconds_ = std::min(kTrialSeconds, whole);
    estimate->trialPath_ = ExportFolder::newFileURL(options.container->extension);
    ExportVideoSettings settings = videoSettingsFor(options, video->renderSize());
    settings.duration = MediaTime::makeWithSeconds(estimate->trialSeconds_, 600);
    session->setOutputURL(estimate->trialPath_);
    session->setOutputFileType(options.container->fileType);
    session->setShouldOptimizeForNetworkUse(true);
    session->setVideoComposition(video);
    session->setAudioMix(compositor.audioMix());
    session->setVideoSettings(settings);
    estimate->session_ = session;
    std::weak_ptr<ExportSizeEstimate> weak = estimate;
    session->exportAsynchronously([weak] {
        mainQueue().async([weak] {
            if (auto self = weak.lock())
                self->finished();
        });
    });
    return estimate;
}

ExportSizeEstimate::~ExportSizeEstimate() {
    if (session_) {
        session_->cancelExport();
        session_.reset();  // joins the trial's threads
    }
    std::error_code ec;
    fs::remove(trialPath_, ec);
}

void ExportSizeEstimate::finished() {
    auto session = std::move(session_);
    std::optional<int64_t> bytes;
    std::error_code ec;
    if (session && session->status() == ExportStatus::completed) {
        const auto written = fs::file_size(trialPath_, ec);
        if (!ec && trialSeconds_ > 0)
            bytes =
                static_cast<int64_t>(static_cast<double>(written) * wholeSeconds_ / trialSeconds_);
    }
    fs::remove(trialPath_, ec);
    if (auto done = std::move(done_))
        done(bytes);
}

}  // namespace vantro
