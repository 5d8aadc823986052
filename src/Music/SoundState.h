#pragma once

namespace vantro {

// A catalogue track's download state. `playing` is set and cleared by the music views only.
enum class SoundState {
    unloaded = 0,     // the file is not on the device, or its last download failed
    downloaded = 1,   // the file is on the device; the track is not the active one
    downloading = 2,  // a download is running
    playing = 3,      // applied to the video, or being previewed in the full list
};

const char* soundStateName(SoundState state);

}  // namespace vantro
