#include "Cli/MusicCommands.h"

#include <QEventLoop>
#include <QTimer>
#include <cstdio>

#include "Cli/ProgressBar.h"
#include "Core/Lifetime.h"
#include "Core/MainQueue.h"
#include "Music/SoundCatalogue.h"
#include "Music/SoundProvider.h"
#include "Platform/MusicPackResources.h"
#include "Platform/OnDemandResources.h"
#include "Platform/SettingsUserDefaults.h"

namespace vantro {
namespace {

// How long a track may take to arrive; a stalled transfer fails much earlier on its own.
constexpr int kFetchTimeoutMs = 600 * 1000;
// How long the availability checks of the catalogue may take to answer.
constexpr int kListTimeoutMs = 10 * 1000;

std::shared_ptr<Sound> soundTagged(const std::string& tag) {
    for (const auto& sound : SoundProvider::shared()->sounds) {
        if (sound->tag == tag)
            return sound;
    }
    return nullptr;
}

// What a load hands back to the loop that waits for it; it may arrive after the wait gave up.
struct LoadOutcome {
    bool finished = false;
    std::optional<std::string> path;
    std::optional<ResourceError> error;
    QEventLoop* loop = nullptr;
};

// The catalogue on the same pack, cache and defaults as the editor's.
void configureMusicCatalogue() {
    SoundProvider::configure(musicPackResources(), SettingsUserDefaults::standard());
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
    configureMusicCatalogue();
    auto provider = SoundProvider::shared();
    // Every track's availability check ends in one published state.
    size_t answered = 0;
    Lifetime watcher;
    QEventLoop loop;
    for (const auto& sound : provider->sounds) {
        sound->state.bind(watcher, true, {kNew}, [&](const SoundState&, ObservableOptions) {
            if (++answered == provider->sounds.size())
                loop.quit();
        });
    }
    QTimer::singleShot(kListTimeoutMs, &loop, &QEventLoop::quit);
    if (answered < provider->sounds.size())
        loop.exec();
    std::printf("%-48s %-28s %6s  %s\n", "TAG", "TITLE", "LENGTH", "STATE");
    for (const auto& sound : provider->sounds) {
        const char* state =
            sound->state.value() == SoundState::unloaded ? "not downloaded" : "downloaded";
        std::printf("%-48s %-28s %6s  %s\n", sound->tag.c_str(), sound->name.c_str(),
                    sound->duration.c_str(), state);
    }
    return 0;
}

std::optional<std::string> fetchMusicTrack(const std::string& tag, bool quiet, std::string* error) {
    configureMusicCatalogue();
    auto sound = soundTagged(tag);
    if (!sound) {
        *error = "--music: no catalogue track is tagged " + tag;
        return std::nullopt;
    }
    ProgressBar bar(stderr, !quiet, "Downloading");
    Lifetime watcher;
    sound->progressValue.bind(
        watcher, true, {kNew},
        [&bar](const double& fraction, ObservableOptions) { bar.update(fraction); });
    QEventLoop loop;
    auto outcome = std::make_shared<LoadOutcome>();
    outcome->loop = &loop;
    std::weak_ptr<Sound> weak = sound;
    // The same load the editor's strip runs; its completion may come on the download thread.
    sound->load([outcome, weak](SoundLoadResult result) {
        mainQueue().async([outcome, weak, result] {
            if (outcome->finished)
                return;
            outcome->finished = true;
            auto self = weak.lock();
            if (!result.succeeded())
                outcome->error = result.error;
            else if (self && result.request)
                outcome->path = result.request->pathForResource(self->tag, self->ext);
            if (outcome->loop)
                outcome->loop->quit();
        });
    });
    QTimer::singleShot(kFetchTimeoutMs, &loop, &QEventLoop::quit);
    if (!outcome->finished)
        loop.exec();
    outcome->loop = nullptr;
    bar.finish();
    if (!outcome->finished) {
        outcome->finished = true;
        *error = "--music: timed out waiting for the track " + tag;
        return std::nullopt;
    }
    if (!outcome->path) {
        *error = "--music: the track " + tag + " could not be made available" +
                 (outcome->error ? ": " + outcome->error->localizedDescription
                                 : std::string(": it is not on this machine"));
        return std::nullopt;
    }
    if (!quiet)
        bar.update(1.0);
    return outcome->path;
}

}  // namespace vantro
