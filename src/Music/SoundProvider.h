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
    // Puts an audio file the user chose into this run's top list like a track taken from the full
    // list, and publishes it, so the strip applies it; choosing the same file again publishes the
    // same track again. The file must have been checked to be audio.
    std::shared_ptr<Sound> addFileToTopList(const std::string& path);

    const std::shared_ptr<UserDefaults> ud;
    const std::string topListKey = "topListKey";
    Observable<std::shared_ptr<Sound>> addedToTopListSound{nullptr};
    const std::vector<std::shared_ptr<Sound>> sounds;
    std::vector<std::string> additionalTags;
    // Tracks made from chosen files (their tag is the path), in the order they were chosen.
    std::vector<std::shared_ptr<Sound>> fileSounds;

  private:
    std::vector<std::string> listedTags();
};

}  // namespace vantro
