#pragma once

#include <memory>

namespace vantro {

class OnDemandResources;

// Installs what the process's music catalogue (SoundProvider::shared()) is built with: the
// on-demand resources of the pack source in the settings ("musicPackSource"; the pack installed
// with the application when it is empty) and the standard user defaults. Both programs call it
// at start-up, after the Qt application exists and before the catalogue is first used; later
// calls change nothing. Returns the process's on-demand resources, which live until it ends.
std::shared_ptr<OnDemandResources> configureMusicCatalogue();

}  // namespace vantro
