#include "Media/AudioOutput.h"

#include <mutex>

#include "Media/AudioOutputClockOnly.h"

namespace vantro {
namespace {

std::mutex& factoryMutex() {
    static std::mutex mutex;
    return mutex;
}

AudioOutputFactory& factorySlot() {
    static AudioOutputFactory factory;
    return factory;
}

}  // namespace

void setAudioOutputFactory(AudioOutputFactory factory) {
    std::lock_guard lock(factoryMutex());
    factorySlot() = std::move(factory);
}

std::shared_ptr<AudioOutput> makeAudioOutput(int sampleRate) {
    AudioOutputFactory factory;
    {
        std::lock_guard lock(factoryMutex());
        factory = factorySlot();
    }
    if (factory) {
        if (auto output = factory(sampleRate))
            return output;
    }
    // A device that cannot be opened must not stop playback: keep the same timing without sound.
    return std::make_shared<AudioOutputClockOnly>(sampleRate);
}

}  // namespace vantro
