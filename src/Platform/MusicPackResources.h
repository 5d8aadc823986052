#pragma once

#include <memory>

namespace vantro {

class OnDemandResources;

// The process's on-demand resources of the music pack: the source in the settings
// ("musicPackSource"; the pack installed with the application when it is empty) and the user's
// cache. Made on the first call, after the Qt application exists; every later call gives the same
// one, which lives until the process ends. Both programs build the catalogue on it:
//     SoundProvider::configure(musicPackResources(), SettingsUserDefaults::standard());
std::shared_ptr<OnDemandResources> musicPackResources();

}  // namespace vantro
