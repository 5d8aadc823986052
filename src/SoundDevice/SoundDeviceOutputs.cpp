// The sound device's outputs as one table: linked into tests, the editor's module otherwise.

#include "Media/SoundOutputs.h"
#include "Media/pulse/PulseAudioOutput.h"
#include "Media/qt/QtAudioOutput.h"

extern "C" const vantro::SoundOutputs* vantroSoundOutputs() {
    static const vantro::SoundOutputs outputs{
        [](int sampleRate) { return vantro::PulseAudioOutput::make(sampleRate); },
        [](int sampleRate) { return vantro::QtAudioOutput::make(sampleRate); },
    };
    return &outputs;
}
