#include "Cli/RenderJob.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Cli/DraftOptions.h"
#include "Cli/EffectNames.h"
#include "Cli/HeadlessPlayer.h"
#include "Cli/OutputFileLibrary.h"
#include "Cli/ProgressBar.h"
#include "Cli/StopSignals.h"
#include "Core/Lifetime.h"
#include "Core/MainQueue.h"
#include "Core/RedactorMediator.h"
#include "Engine/EditingSession.h"
#include "Engine/MediaManagerImpl.h"
#include "Engine/RedactorScreenViewModel.h"
#include "Engine/SegmentManager.h"
#include "Engine/SessionDraft.h"
#include "Engine/VideoCompositor.h"
#include "Imaging/Png.h"
#include "Imaging/Renderer.h"
#include "Media/Asset.h"
#include "Media/CompositionVideoReader.h"
#include "Platform/FolderFileCopy.h"

namespace vantro {
namespace fs = std::filesystem;

// The subscriptions of the run and the progress bar, dropped with the job.
struct RenderJob::Watch {
    Lifetime lifetime;
    ProgressBar bar;
    Watch(bool quiet) : bar(stderr, !quiet) {}
};

RenderJob::RenderJob(RenderOptions options) : options_(std::move(options)) {}

// Defined here because Watch and EditingSession are only declared in the header, and destroying
// session_ needs the full type. watch_ is declared last, so it goes first, and the job lets go of
// the subscriptions while the session still exists.
RenderJob::~RenderJob() = default;

namespace {

// Seconds for messages: milliseconds for any sensible time, a short form for absurd ones.
std::string secondsText(double seconds) {
    char text[64];
    // With %.3f a value such as 1e300 would need over 300 digits and be cut off at the buffer's 64
    // bytes; below 1e9 it fits. So 2.5 gives 2.500 and 1e12 gives 1e+12.
    if (std::fabs(seconds) < 1e9)
        std::snprintf(text, sizeof text, "%.3f", seconds);
    else
        std::snprintf(text, sizeof text, "%.4g", seconds);
    return text;
}

}  // namespace

void RenderJob::finish(ExitCode code, const std::string& message) {
    finishWithStatus(exitStatus(code), message);
}

// The bar's line is ended before the message is printed, so the message starts on a line of its
// own. finished_ is called last, after the clean-up, because the caller leaves its event loop on
// it.
void RenderJob::finishWithStatus(int status, const std::string& message) {
    if (done_)
        return;
    done_ = true;
    if (watch_)
        watch_->bar.finish();
    // The movie is in the output now (or the run failed): the temporary export is nobody's.
    if (library_ && !library_->lastSource().empty()) {
        std::error_code ec;
        fs::remove(library_->lastSource(), ec);
    }
    if (!message.empty())
        std::fprintf(stderr, "vantro-render: %s\n", message.c_str());
    if (finished_)
        finished_(status);
}

bool RenderJob::musicHasSound(std::string* problem) const {
    auto music = Asset::assetWithURL(*options_.music);
    if (!music || music->error() || !music->firstTrack(MediaType::audio)) {
        *problem = "--music: " + *options_.music + " holds no sound";
        return false;
    }
    return true;
}

void RenderJob::interrupt(int signal) {
    if (done_)
        return;
    std::string exported;
    if (session_)
        exported = session_->videoCompositor->stopExport();
    std::error_code ec;
    if (!exported.empty())
        fs::remove(exported, ec);
    if (library_ && library_->wroteOutput())
        fs::remove(options_.outputTarget, ec);
    finishWithStatus(StopSignals::exitCodeFor(signal),
                     std::string("stopped by ") + StopSignals::nameOf(signal) +
                         "; nothing was written to " + options_.output);
}

std::shared_ptr<Asset> RenderJob::openInput(std::string* problem) const {
    const std::string& path = options_.input;
    std::error_code ec;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        struct stat link {};
        const bool dangling = ::lstat(path.c_str(), &link) == 0 || errno == ELOOP;
        *problem = path + (dangling ? ": is a link that leads nowhere" : ": no such file");
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        const char* kind = S_ISDIR(st.st_mode)                          ? "a folder"
                           : S_ISFIFO(st.st_mode)                       ? "a FIFO"
                           : S_ISSOCK(st.st_mode)                       ? "a socket"
                           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                        : "not a regular file";
        *problem = path + ": is " + kind + ", not a video file";
        return nullptr;
    }
    if (fs::file_size(path, ec) == 0) {
        *problem = path + ": the file is empty";
        return nullptr;
    }
    auto asset = Asset::assetWithURL(path);
    if (!asset || asset->error()) {
        *problem =
            path + ": not a readable video (" + (asset ? asset->error()->message() : "") + ")";
        return nullptr;
    }
    Size size = asset->displaySize();
    if (!asset->firstTrack(MediaType::video) || !(size.width > 0) || !(size.height > 0)) {
        *problem = path + ": has no video picture";
        return nullptr;
    }
    if (!(asset->durationSeconds() > 0)) {
        *problem = path + ": the video has no duration";
        return nullptr;
    }
    return asset;
}

void RenderJob::start(Finished finished) {
    finished_ = std::move(finished);
    std::string problem;
    auto asset = openInput(&problem);
    if (!asset)
        return finish(ExitCode::unusableInput, problem);

    if (options_.music && !musicHasSound(&problem))
        return finish(ExitCode::badArguments, problem);
    if (auto why = whyImpossible(options_.exportOptions, asset->displaySize()))
        return finish(ExitCode::badArguments, *why);
    if (options_.trim) {
        if (auto problem = options_.trim->problem(asset->durationSeconds()))
            return finish(ExitCode::badArguments, "--trim: " + *problem);
    }

    library_ = std::make_shared<OutputFileLibrary>(options_.outputTarget, options_.overwrite);
    MediaManagerImpl::configureShared(library_, library_);
    EditingSession::Options sessionOptions;
    sessionOptions.playerFactory = [](std::shared_ptr<PlayerItem> item) {
        return std::make_shared<HeadlessPlayer>(std::move(item));
    };
    session_ = std::make_unique<EditingSession>(std::move(sessionOptions));
    session_->videoCompositor->setFrameSmoothing(options_.smoothing);
    session_->redactorMediator->videoAsset = asset;
    session_->videoCompositor->setExportOptions(options_.exportOptions);

    if (options_.draftContent) {
        EffectShelf shelf(session_->segmentManager->assetFrameSize());
        if (!SessionDraft::apply(
                *session_, *options_.draftContent,
                [&shelf](Effect kind) { return shelf.effect(kind); }, options_.music, &problem))
            return finish(ExitCode::unusableInput, *options_.draft + ": " + problem);
    } else if (!applyEdits(&problem)) {
        return finish(ExitCode::badArguments, problem);
    }
    if (options_.saveDraft) {
        if (!saveJobDraft(*session_, options_, &problem))
            return finish(ExitCode::exportFailed, problem);
        if (options_.output.empty())
            return finish(ExitCode::done);
    }
    // Effects finish their construction on the main queue (the glitch's on-screen text): that
    // work was queued first, so it has run before the first frame is drawn.
    mainQueue().async([this] {
        if (options_.frameSeconds)
            writeFrame();
        else
            save();
    });
}

bool RenderJob::applyEdits(std::string* problem) {
    auto& hub = *session_->redactorMediator;
    auto& players = *session_->playersManager;
    if (options_.music)
        session_->viewModel->setMusic(*options_.music);
    auto& compositor = *session_->videoCompositor;
    if (options_.videoVolume)
        compositor.setVideoVolume(*options_.videoVolume);
    if (options_.musicVolume)
        compositor.setMusicVolume(*options_.musicVolume);
    compositor.updateAudioMix();

    // Each stroke is a press with the playhead at `from` and a release once it reached `to`.
    for (const auto& stroke : options_.speeds) {
        players.seek(stroke.from);
        hub.startSpeedApplying = stroke.speed;
        players.playerProgress() = stroke.to;
        hub.endSpeedApplying = stroke.speed;
    }
    std::optional<EffectShelf> shelf;
    for (const auto& stroke : options_.effects) {
        if (!shelf)
            shelf.emplace(session_->segmentManager->assetFrameSize());
        auto effect = shelf->effect(*effectFromCaseName(stroke.effect));
        if (!effect) {
            *problem = "--effect: the effect " + stroke.effect + " is not available";
            return false;
        }
        players.seek(stroke.from);
        hub.effectApplying = effect;
        players.playerProgress() = stroke.to;
        hub.effectApplying = nullptr;
    }
    // Last, as a handle let go after the strokes: the strokes' positions are the whole video's.
    if (options_.trim)
        hub.trimApplying = options_.trim;
    return true;
}

void RenderJob::writeFrame() {
    auto item = session_->videoCompositor->currentPlayerItem();
    auto composition = item ? item->videoComposition() : nullptr;
    if (!composition)
        return finish(ExitCode::exportFailed, "the composition could not be built");
    double seconds = *options_.frameSeconds;
    double total = item->duration().seconds();
    if (seconds >= total) {
        return finish(ExitCode::badArguments, "--frame: " + secondsText(seconds) +
                                                  " s is past the end of the " +
                                                  secondsText(total) + " s movie");
    }
    auto reader = CompositionVideoReader::make(item->composition(), composition->frameDuration());
    if (reader)
        reader->setSmoothing(session_->videoCompositor->frameSmoothing());
    std::optional<CompositionVideoReader::Frame> frame;
    if (reader && reader->seek(MediaTime::makeWithSeconds(seconds, 600000)))
        frame = reader->nextFrame();
    std::string readFailure =
        reader && reader->error() ? reader->error()->message() : std::string();
    if (!frame)
        return finish(ExitCode::exportFailed,
                      "the frame could not be decoded" + (reader ? ": " + readFailure : ""));
    Image source = displayOrientedImage(frame->pixels, frame->preferredTransform);
    Image image = composition->apply({source, frame->outputTime});
    Size size = composition->renderSize();
    auto pixels = Renderer::shared().render(
        image, Rect::fromSize(size), static_cast<int>(size.width), static_cast<int>(size.height));
    // Written beside the output and then given its name, so a failure leaves nothing partial.
    fs::path out(options_.outputTarget);
    std::string hidden = out.filename().string();
    hidden.insert(hidden.begin(), '.');
    hidden.append(".partial-" + std::to_string(::getpid()) + ".png");
    fs::path temporary = out.parent_path() / hidden;
    if (!pixels || pixels->width == 0 || !writePNG(temporary.string(), *pixels)) {
        std::error_code ec;
        fs::remove(temporary, ec);
        return finish(ExitCode::exportFailed,
                      "the frame could not be written to " + options_.output);
    }
    std::error_code ec;
    std::string why;
    if (options_.overwrite) {
        fs::rename(temporary, out, ec);
        why = ec ? ec.message() : "";
    } else if (::link(temporary.c_str(), out.c_str()) != 0) {
        why = errno == EEXIST ? "it exists now (use -y to replace it)" : std::strerror(errno);
    }
    fs::remove(temporary, ec);
    if (!why.empty())
        return finish(ExitCode::exportFailed,
                      "the frame could not be written to " + options_.output + ": " + why);
    finish(ExitCode::done);
}

void RenderJob::save() {
    auto& hub = *session_->redactorMediator;
    watch_ = std::make_shared<Watch>(options_.quiet);
    auto* self = this;
    hub.savingProgress.bind(watch_->lifetime, true, {kNew}, [self, &hub](double p, auto) {
        self->watch_->bar.update(p, hub.savingSecondsLeft.value());
    });
    hub.saveFailed.bind(
        watch_->lifetime, true, {kNew}, [self](const std::optional<std::string>& message, auto) {
            if (!message)
                return;
            // The last line says why: the file system's reason when it had one.
            std::string why = self->library_->lastError();
            self->finish(ExitCode::exportFailed, why.empty() ? *message : *message + " " + why);
        });
    hub.isSaved.bind(watch_->lifetime, true, {kNew}, [self](std::optional<bool> saved, auto) {
        if (saved == true) {
            self->watch_->bar.update(1.0);
            self->finish(ExitCode::done);
        }
    });
    hub.isSaved = false;
}

}  // namespace vantro
