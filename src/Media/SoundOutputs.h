#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Media/AudioOutput.h"

namespace vantro {

// The sound device's outputs, in the order they are tried. Tests link them in (SoundDevice);
// the editor opens them as a module after its first window shows, so start-up does not load Qt
// Multimedia, libpulse and the sound file libraries they bring.
struct SoundOutputs {
    // PulseAudio: drops queued sound on a seek and reports what is heard. Nothing when no
    // server answers.
    std::shared_ptr<AudioOutput> (*pulse)(int sampleRate);
    // Qt Multimedia's sink, for the other sound systems. Nothing without a stereo float device.
    std::shared_ptr<AudioOutput> (*qt)(int sampleRate);

    // The linked outputs, else the module's: a caller before its load has ended waits for it (the
    // thread that named the module loads it itself when no preload has started). Null when
    // neither is there.
    static const SoundOutputs* current();
    // Where the module is; nothing is loaded yet, and preload() is promised. Does nothing where
    // the outputs are linked in.
    static void useModule(const std::string& path);
    // Starts loading the module on a thread of its own (once).
    static void preload();
    // Why the module could not be loaded; empty while it loads or once it has.
    static std::optional<std::string> moduleError();
};

// Makes new players use the sound device: PulseAudio where a server answers, else Qt's sink,
// else (no device, or no outputs) the clock-only output, said once on the console. The app calls
// it at start-up; any thread.
void installDeviceSound();

}  // namespace vantro

// Defined by the outputs (linked in, or the module's entry point).
extern "C" const vantro::SoundOutputs* vantroSoundOutputs();
