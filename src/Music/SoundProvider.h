#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Core/Observable.h"
#include "Core/ResourceRequestFactory.h"
#include "Core/UserDefaults.h"
#include "Music/Sound.h"

namespace vantro {

// The catalogue of twenty tracks and the top list shown in the editor's strip. Main thread.
class SoundProvider {
  public:
    // Installs what the process-wide instance is built with; only before its first use. Returns
    // false (and changes nothing) once it exists.
    static bool configure(std::shared_ptr<ResourceRequestFactory> requests,
                          std::shared_ptr<UserDefaults> defaults);
    // The process's instance, made on first use (with stand-ins when nothing was configured).
    static std::shared_ptr<SoundProvider> shared();

    // A provider of its own (tests, tools); the process's one is shared().
    SoundProvider(std::shared_ptr<ResourceRequestFactory> requests,
                  std::shared_ptr<UserDefaults> defaults);
    SoundProvider(const SoundProvider&) = delete;
    SoundProvider& operator=(const SoundProvider&) = delete;

    // The persisted top list; a missing or unreadable one is replaced by the first ten tags.
    std::vector<std::string> topTags();
    // The top list's rows in its order, then the tracks added in this run.
    std::vector<std::shared_ptr<Sound>> topSounds();
    // The rows of neither, in catalogue order.
    std::vector<std::shared_ptr<Sound>> otherSounds();
    // Appends the track to this run's top list and publishes it, once per track.
    void addToTopList(const std::shared_ptr<Sound>& sound);

    const std::shared_ptr<UserDefaults> ud;
    const std::string topListKey = "topListKey";
    Observable<std::shared_ptr<Sound>> addedToTopListSound{nullptr};
    const std::vector<std::shared_ptr<Sound>> sounds;
    std::vector<std::string> additionalTags;

  private:
    std::vector<std::string> listedTags();
};

}  // namespace vantro
