#include "Media/MediaBackend.h"

#include <dlfcn.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "Core/Console.h"
#include "Core/ThreadName.h"
#include "Media/Asset.h"
#include "Media/CompositionAudioReader.h"
#include "Media/CompositionVideoReader.h"
#include "Media/ExportSession.h"
#include "Media/FrameInterpolator.h"
#include "Media/ImageGenerator.h"

// Null unless the codecs are linked into the program.
#pragma weak vantroMediaBackend

namespace vantro {

namespace {

struct Module {
    enum class State { unused, waiting, loading, loaded, failed };

    std::mutex mutex;
    std::condition_variable ended;
    State state = State::unused;
    std::string path;
    std::thread::id owner;  // the thread that named the module (the main thread)
    std::string error;
    const MediaBackend* backend = nullptr;
    std::thread loader;

    ~Module() {
        if (loader.joinable())
            loader.join();
    }

    // Called with the state set to loading, without the lock.
    void load() {
        std::string why;
        const MediaBackend* found = nullptr;
        // Bound at once, on the loading thread, so no call later stops to resolve a symbol.
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            auto entry =
                reinterpret_cast<const MediaBackend* (*)()>(dlsym(handle, "vantroMediaBackend"));
            found = entry ? entry() : nullptr;
            if (!found)
                why = path + " has no media entry point";
        } else {
            const char* reason = dlerror();
            why = reason ? reason : path + " could not be opened";
        }
        if (!found)
            consoleLog("The codecs could not be loaded, no video opens: " + why);
        std::lock_guard lock(mutex);
        backend = found;
        error = why;
        state = found ? State::loaded : State::failed;
        ended.notify_all();
    }
};

Module& module() {
    static Module shared;
    return shared;
}

std::string unavailableReason() {
    const auto why = MediaBackend::moduleError();
    return "the codecs are not available (" + why.value_or("no media module") + ")";
}

const MediaBackend& unavailable() {
    static const MediaBackend backend{
        [](const std::string& path) {
            return std::make_shared<Asset>(
                path, MediaTime::zero(), std::vector<std::shared_ptr<const AssetTrack>>{},
                MediaError(MediaErrorKind::unsupported, unavailableReason()));
        },
        [](const MutableComposition&, MediaTime) -> std::unique_ptr<CompositionVideoReader> {
            return nullptr;
        },
        [](const MutableComposition&, int) -> std::unique_ptr<CompositionAudioReader> {
            return nullptr;
        },
        [](const MutableComposition&, const std::string&) -> std::shared_ptr<ExportSession> {
            return nullptr;
        },
        [](FrameSmoothing) -> std::unique_ptr<FrameInterpolator> { return nullptr; },
        [](std::shared_ptr<const Asset>) -> std::shared_ptr<ImageGenerator> { return nullptr; },
    };
    return backend;
}

}  // namespace

bool MediaBackend::linked() {
    return vantroMediaBackend != nullptr;
}

const MediaBackend& MediaBackend::current() {
    if (linked())
        return *vantroMediaBackend();
    Module& m = module();
    std::unique_lock lock(m.mutex);
    // Other threads wait for the preload; the thread that will start it cannot, and loads now.
    if (m.state == Module::State::waiting && std::this_thread::get_id() == m.owner) {
        m.state = Module::State::loading;
        lock.unlock();
        m.load();
        lock.lock();
    }
    m.ended.wait(lock, [&m] {
        return m.state != Module::State::loading && m.state != Module::State::waiting;
    });
    return m.backend ? *m.backend : unavailable();
}

void MediaBackend::useModule(const std::string& path) {
    if (linked())
        return;
    Module& m = module();
    std::lock_guard lock(m.mutex);
    if (m.state == Module::State::unused) {
        m.path = path;
        m.owner = std::this_thread::get_id();
        m.state = Module::State::waiting;
    }
}

void MediaBackend::preload() {
    Module& m = module();
    std::lock_guard lock(m.mutex);
    if (m.state != Module::State::waiting)
        return;
    m.state = Module::State::loading;
    m.loader = std::thread([&m] {
        nameThisThread("codec loader");
        m.load();
    });
}

std::optional<std::string> MediaBackend::moduleError() {
    Module& m = module();
    std::lock_guard lock(m.mutex);
    if (m.state != Module::State::failed)
        return std::nullopt;
    return m.error;
}

// Media's factories answer through the backend.

std::shared_ptr<Asset> Asset::assetWithURL(const std::string& path) {
    return MediaBackend::current().openAsset(path);
}

std::unique_ptr<CompositionVideoReader> CompositionVideoReader::make(
    const MutableComposition& composition, MediaTime frameDuration) {
    return MediaBackend::current().videoReader(composition, frameDuration);
}

std::unique_ptr<CompositionAudioReader> CompositionAudioReader::make(
    const MutableComposition& composition, int sampleRate) {
    return MediaBackend::current().audioReader(composition, sampleRate);
}

std::shared_ptr<ExportSession> ExportSession::make(const MutableComposition& composition,
                                                   const std::string& presetName) {
    return MediaBackend::current().exportSession(composition, presetName);
}

std::unique_ptr<FrameInterpolator> FrameInterpolator::make(FrameSmoothing smoothing) {
    return MediaBackend::current().interpolator(smoothing);
}

std::shared_ptr<ImageGenerator> ImageGenerator::make(std::shared_ptr<const Asset> asset) {
    return MediaBackend::current().imageGenerator(std::move(asset));
}

Image CompositionVideoReader::Frame::codedImage() const {
    return planar ? Image::fromPlanar(planar) : Image::fromPixels(pixels);
}

}  // namespace vantro
