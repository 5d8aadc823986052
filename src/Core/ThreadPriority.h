#pragma once

namespace vantro {

// Work nobody waits on this very moment (decoding and rendering ahead of the screen, thumbnails,
// effect previews, the library, downloads, drafts) yields to the main thread, the sound and the
// display server: on two busy cores a paint or a tap otherwise queues behind a decoder's whole
// time slice. The calling thread's scheduling priority drops by kBackgroundNiceness steps (its
// nice value on Linux, which threads it starts inherit); it still takes every idle core.
inline constexpr int kBackgroundNiceness = 5;
void lowerThisThreadsPriority();

}  // namespace vantro
