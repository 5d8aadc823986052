/*
 * Maps each SoundState value to a fixed lower-case name.
 */
#include "Music/SoundState.h"

namespace vantro {

const char* soundStateName(SoundState state) {
    switch (state) {
        case SoundState::unloaded:
            return "unloaded";
        case SoundState::downloaded:
            return "downloaded";
        case SoundState::downloading:
            return "downloading";
        case SoundState::playing:
            return "playing";
    }
    // Reached when the value is none of the four enumerators, for instance after a cast.
    return "unknown";
}

}  // namespace vantro
