#include "Media/SoundOutputs.h"

#include <mutex>

#include "Core/Console.h"
#include "Media/RuntimeModule.h"

// Null unless the outputs are linked into the program.
#pragma weak vantroSoundOutputs

namespace vantro {
namespace {

RuntimeModule& module() {
    static RuntimeModule shared("The sound outputs", "vantroSoundOutputs", "sound loader",
                                "the preview plays silently");
    return shared;
}

}  // namespace

const SoundOutputs* SoundOutputs::current() {
    if (vantroSoundOutputs)
        return vantroSoundOutputs();
    return static_cast<const SoundOutputs*>(module().table());
}

void SoundOutputs::useModule(const std::string& path) {
    if (!vantroSoundOutputs)
        module().use(path);
}

void SoundOutputs::preload() {
    module().preload();
}

std::optional<std::string> SoundOutputs::moduleError() {
    return module().error();
}

void installDeviceSound() {
    setAudioOutputFactory([](int sampleRate) -> std::shared_ptr<AudioOutput> {
        std::shared_ptr<AudioOutput> output;
        if (const SoundOutputs* outputs = SoundOutputs::current()) {
            output = outputs->pulse(sampleRate);
            if (!output)
                output = outputs->qt(sampleRate);
        }
        if (!output) {
            static std::once_flag said;
            std::call_once(said, [] {
                const auto why = SoundOutputs::moduleError();
                consoleLog(
                    "No sound output device: the preview plays silently, timed by the clock" +
                    (why ? " (" + *why + ")" : std::string()));
            });
        }
        return output;
    });
}

}  // namespace vantro
