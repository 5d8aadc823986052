#include "Cli/MusicCommands.h"

#include <cstdio>

#include "Cli/ProgressBar.h"
#include "Music/SoundCatalogue.h"
#include "Music/SoundFetcher.h"
#include "Platform/OnDemandResources.h"

namespace vantro {
namespace {

// One set of on-demand resources for the process, as the editor has: it lives until the process
// ends, with the download thread that owns its network objects.
SoundFetcher makeFetcher() {
    static const auto* resources = new std::shared_ptr<OnDemandResources>(
        OnDemandResources::create(OnDemandResources::optionsFromSettings()));
    return SoundFetcher(*resources);
}

}  // namespace

bool isCatalogueTag(const std::string& tag) {
    for (const auto& row : soundCatalogue()) {
        if (row.tag == tag)
            return true;
    }
    return false;
}

int listMusic() {
    auto fetcher = makeFetcher();
    std::printf("%-48s %-28s %6s  %s\n", "TAG", "TITLE", "LENGTH", "STATE");
    for (const auto& entry : fetcher.list()) {
        const char* state = entry.state == SoundState::unloaded ? "not downloaded" : "downloaded";
        std::printf("%-48s %-28s %6s  %s\n", entry.row.tag.c_str(), entry.row.name.c_str(),
                    entry.row.duration.c_str(), state);
    }
    return 0;
}

std::optional<std::string> fetchMusicTrack(const std::string& tag, bool quiet, std::string* error) {
    auto fetcher = makeFetcher();
    ProgressBar bar(stderr, !quiet, "Downloading");
    auto result = fetcher.fetch(tag, [&bar](double fraction) { bar.update(fraction); });
    bar.finish();
    if (!result.path) {
        *error = "--music: the track " + tag + " could not be made available" +
                 (result.error ? ": " + result.error->localizedDescription : std::string());
        return std::nullopt;
    }
    return result.path;
}

}  // namespace vantro
