#include "App/DeviceSoundWarmup.h"

#include "Core/ThreadName.h"
#include "Media/AudioOutput.h"
#include "Media/SoundOutputs.h"

namespace vantro {

namespace {
// The rate every player asks for: a stream of another rate is not shared.
constexpr int kPlayerSampleRate = 48000;
}  // namespace

DeviceSoundWarmup::~DeviceSoundWarmup() {
    finish();
    std::lock_guard lock(mutex_);
    kept_.reset();
}

void DeviceSoundWarmup::start() {
    if (thread_.joinable())
        return;
    thread_ = std::thread([this] {
        nameThisThread("sound warm-up");
        // Waits for the outputs' module, loading on its own thread meanwhile.
        const SoundOutputs* outputs = SoundOutputs::current();
        auto output = outputs ? outputs->pulse(kPlayerSampleRate) : nullptr;
        std::lock_guard lock(mutex_);
        kept_ = std::move(output);
    });
}

void DeviceSoundWarmup::finish() {
    if (thread_.joinable())
        thread_.join();
}

bool DeviceSoundWarmup::holdsStream() const {
    std::lock_guard lock(mutex_);
    return kept_ != nullptr;
}

}  // namespace vantro
