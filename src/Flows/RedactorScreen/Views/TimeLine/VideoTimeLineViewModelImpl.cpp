#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineViewModelImpl.h"

#include <thread>

#include "Core/Console.h"
#include "Core/MainQueue.h"
#include "Core/RedactorMediator.h"
#include "Core/ThreadName.h"
#include "Core/ThreadPriority.h"
#include "Media/Asset.h"
#include "Media/ImageGenerator.h"

namespace vantro {

// Subscribing is a second step because shared_from_this and weak_from_this need a shared_ptr that
// already owns the object, which is not yet so in the constructor.
std::shared_ptr<VideoTimeLineViewModelImpl> VideoTimeLineViewModelImpl::make(
    std::shared_ptr<RedactorMediator> redactorMediator,
    std::shared_ptr<PlayersManager> playersManager, std::shared_ptr<UndoManager> undoManager) {
    std::shared_ptr<VideoTimeLineViewModelImpl> model(new VideoTimeLineViewModelImpl(
        std::move(redactorMediator), std::move(playersManager), std::move(undoManager)));
    model->subscribe();
    return model;
}

VideoTimeLineViewModelImpl::VideoTimeLineViewModelImpl(
    std::shared_ptr<RedactorMediator> redactorMediator,
    std::shared_ptr<PlayersManager> playersManager, std::shared_ptr<UndoManager> undoManager)
    : playersManager_(std::move(playersManager)),
      redactorMediator_(std::move(redactorMediator)),
      undoManager_(std::move(undoManager)) {}

void VideoTimeLineViewModelImpl::subscribe() {
    // The model owns a share of the mediator, so a strong pointer in the mediator's handler would
    // close a cycle and keep both alive.
    std::weak_ptr<VideoTimeLineViewModelImpl> weak = weak_from_this();
    redactorMediator_->videoAsset.bind(shared_from_this(), true, {kInitial, kNew},
                                       [weak](const std::shared_ptr<Asset>& asset, auto) {
                                           if (auto self = weak.lock())
                                               self->videoChanged(asset);
                                       });
}

namespace {

QImage toQImage(const PixelBuffer& pixels) {
    QImage wrapped(pixels.data.data(), pixels.width, pixels.height, pixels.stride,
                   QImage::Format_RGBA8888);
    // The wrapping QImage only borrows the pixel buffer, so the deep copy is what lets the picture
    // outlive it.
    return wrapped.copy();
}

// Grabs the thumbnails with indices FIRST, FIRST + STEP, … into IMAGES with a generator of its
// own.
void grabEvery(const std::shared_ptr<const Asset>& asset, int maximumSide, int first, int step,
               const std::atomic<bool>* cancelled, std::vector<QImage>& images) {
    auto generator = ImageGenerator::make(asset);
    if (!generator)
        return;
    generator->setAppliesPreferredTrackTransform(true);
    generator->setMaximumSize(
        Size{static_cast<double>(maximumSide), static_cast<double>(maximumSide)});
    const double duration = asset->durationSeconds();
    for (int i = first; i < VideoTimeLineViewModelImpl::kThumbnailCount; i += step) {
        if (cancelled && *cancelled)
            break;
        // For a 20 s video, index 3 is taken at 20 / 10 × 3 = 6 s and the last one at 18 s, so the
        // very end is not asked for.
        const double seconds = duration / VideoTimeLineViewModelImpl::kThumbnailCount * i;
        auto pixels = generator->copyPixels(MediaTime::makeWithSeconds(seconds, 600), nullptr);
        // A picture without width or height counts as failed too; its slot stays null and the log
        // line ends without a reason.
        if (pixels && (*pixels)->width > 0 && (*pixels)->height > 0)
            images[static_cast<size_t>(i)] = toQImage(**pixels);
        else
            consoleLog("thumbnail at " + std::to_string(seconds) +
                       " s: " + (pixels ? std::string() : pixels.error().message()));
    }
}

std::vector<QImage> grab(const std::shared_ptr<const Asset>& asset, int maximumSide,
                         const std::atomic<bool>* cancelled) {
    std::vector<QImage> images(VideoTimeLineViewModelImpl::kThumbnailCount);
    // Two decoders, each seeking its own half of the times: a seek and its first picture are
    // mostly waiting on one decoder, so two of them fill two cores.
    std::thread second([&] {
        nameThisThread("thumbnails 2");
        lowerThisThreadsPriority();
        grabEvery(asset, maximumSide, 1, 2, cancelled, images);
    });
    grabEvery(asset, maximumSide, 0, 2, cancelled, images);
    second.join();
    return images;
}

}  // namespace

std::vector<QImage> VideoTimeLineViewModelImpl::grabThumbnails(
    const std::shared_ptr<const Asset>& asset, int maximumSide) {
    // Without a flag the grab cannot be cancelled and runs through all the times.
    return grab(asset, maximumSide, nullptr);
}

void VideoTimeLineViewModelImpl::videoChanged(const std::shared_ptr<Asset>& asset) {
    const unsigned generation = ++generation_;
    if (!asset) {
        worker_.cancel();
        timeLineImages_ = std::vector<QImage>(kThumbnailCount);
        return;
    }
    std::weak_ptr<VideoTimeLineViewModelImpl> weak = weak_from_this();
    std::shared_ptr<const Asset> source = asset;
    worker_.replace([weak, source, generation](const std::atomic<bool>& cancelled) {
        auto images = grab(source, kThumbnailPixels, &cancelled);
        if (cancelled)
            return;
        mainQueue().async([weak, generation, images = std::move(images)]() mutable {
            auto self = weak.lock();
            if (!self || self->generation_ != generation)
                return;
            self->timeLineImages_ = std::move(images);
        });
    });
}

}  // namespace vantro
