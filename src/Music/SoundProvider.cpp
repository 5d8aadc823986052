/*
 * Builds one Sound per catalogue row and splits the tracks into a top list and the rest by
 * comparing tags. topTags() reads the persisted tags from the user defaults, listedTags() appends
 * those added in this run, and topSounds() and otherSounds() both work from that joined list.
 * Adding a track changes additionalTags and then sets addedToTopListSound; the persisted list is
 * left as it was. The process-wide instance is built from what configure() was given before, with
 * gaps filled in.
 */
#include "Music/SoundProvider.h"

#include <algorithm>
#include <filesystem>

#include "Core/ConfiguredShared.h"
#include "Core/Console.h"
#include "Music/LocalFileRequests.h"
#include "Music/MemoryUserDefaults.h"
#include "Music/SoundCatalogue.h"
#include "Music/UnavailableResourceRequests.h"

namespace vantro {
namespace {

// An upper bound: topTags() takes fewer when the catalogue is shorter.
constexpr size_t kDefaultTopCount = 10;

// Keeps catalogue order, which the default top list and otherSounds() rely on. The tracks share
// the one request factory.
std::vector<std::shared_ptr<Sound>> makeSounds(
    const std::shared_ptr<ResourceRequestFactory>& requests) {
    std::vector<std::shared_ptr<Sound>> out;
    for (const auto& row : soundCatalogue())
        out.push_back(
            Sound::create(requests, row.artist, row.duration, row.name, row.tag, row.ext));
    return out;
}

using SharedProvider = ConfiguredShared<SoundProvider, std::shared_ptr<ResourceRequestFactory>,
                                        std::shared_ptr<UserDefaults>>;

// Stand-ins fill what was not configured. The tracks keep the requests they were made with, so a
// configuration that comes once the instance exists is refused.
SharedProvider& sharedProvider() {
    static SharedProvider provider(
        SharedProvider::LateConfiguration::isRefused,
        [](std::shared_ptr<ResourceRequestFactory> requests,
           std::shared_ptr<UserDefaults> defaults) {
            // Each missing dependency is replaced on its own, so requests given without defaults
            // are still used.
            if (!requests) {
                consoleLog(
                    "SoundProvider: no on-demand resources installed; tracks cannot download");
                requests = std::make_shared<UnavailableResourceRequests>();
            }
            if (!defaults)
                defaults = std::make_shared<MemoryUserDefaults>();
            return std::make_shared<SoundProvider>(requests, defaults);
        });
    return provider;
}

}  // namespace

bool SoundProvider::configure(std::shared_ptr<ResourceRequestFactory> requests,
                              std::shared_ptr<UserDefaults> defaults) {
    if (sharedProvider().configure(std::move(requests), std::move(defaults)))
        return true;
    consoleLog("SoundProvider: already in use, configuration ignored");
    return false;
}

std::shared_ptr<SoundProvider> SoundProvider::shared() {
    return sharedProvider().shared();
}

// The request factory is not kept here; it goes to the tracks while sounds is built. defaults must
// not be null, since topTags() uses it without a check.
SoundProvider::SoundProvider(std::shared_ptr<ResourceRequestFactory> requests,
                             std::shared_ptr<UserDefaults> defaults)
    : ud(std::move(defaults)), sounds(makeSounds(requests)) {}

// Reads the defaults anew on each call. A stored empty array is valid and gives an empty list.
// When the list has to be rebuilt, a catalogue of 20 rows gives min(20, 10) = 10 tags, which are
// stored at once.
std::vector<std::string> SoundProvider::topTags() {
    if (auto stored = ud->arrayForKey(topListKey)) {
        std::vector<std::string> tags;
        bool allStrings = true;
        for (const auto& element : *stored) {
            if (const auto* text = std::get_if<std::string>(&element)) {
                tags.push_back(*text);
            } else {
                // One element of another type makes the whole list unreadable; the tags gathered
                // so far are dropped.
                allStrings = false;
                break;
            }
        }
        if (allStrings)
            return tags;
    }
    std::vector<std::string> tags;
    std::vector<DefaultsValue> stored;
    for (size_t i = 0; i < std::min(sounds.size(), kDefaultTopCount); ++i) {
        tags.push_back(sounds[i]->tag);
        stored.emplace_back(sounds[i]->tag);
    }
    ud->setArray(topListKey, stored);
    return tags;
}

std::vector<std::string> SoundProvider::listedTags() {
    std::vector<std::string> tags = topTags();
    tags.insert(tags.end(), additionalTags.begin(), additionalTags.end());
    return tags;
}

// Looks each tag up in the catalogue first, then among the chosen files. A tag found in neither,
// such as a persisted one the catalogue no longer has, is skipped.
std::vector<std::shared_ptr<Sound>> SoundProvider::topSounds() {
    std::vector<std::shared_ptr<Sound>> out;
    for (const auto& tag : listedTags()) {
        auto it = std::find_if(sounds.begin(), sounds.end(),
                               [&tag](const auto& sound) { return sound->tag == tag; });
        if (it != sounds.end()) {
            out.push_back(*it);
            continue;
        }
        auto file = std::find_if(fileSounds.begin(), fileSounds.end(),
                                 [&tag](const auto& sound) { return sound->tag == tag; });
        if (file != fileSounds.end())
            out.push_back(*file);
    }
    return out;
}

// Walks the catalogue tracks alone, so a chosen file does not turn up here.
std::vector<std::shared_ptr<Sound>> SoundProvider::otherSounds() {
    auto tags = listedTags();
    std::vector<std::shared_ptr<Sound>> out;
    for (const auto& sound : sounds) {
        if (std::find(tags.begin(), tags.end(), sound->tag) == tags.end())
            out.push_back(sound);
    }
    return out;
}

void SoundProvider::addToTopList(const std::shared_ptr<Sound>& sound) {
    if (!sound)
        return;
    if (std::find(additionalTags.begin(), additionalTags.end(), sound->tag) !=
        additionalTags.end()) {
        return;
    }
    // The tag goes in before the track is published, so an observer that reads topSounds() in
    // response finds it.
    additionalTags.push_back(sound->tag);
    addedToTopListSound = sound;
}

// The path is the tag and is compared as text, so two spellings of the same path make two tracks.
std::shared_ptr<Sound> SoundProvider::addFileToTopList(const std::string& path) {
    auto it = std::find_if(fileSounds.begin(), fileSounds.end(),
                           [&path](const auto& sound) { return sound->tag == path; });
    std::shared_ptr<Sound> sound;
    if (it != fileSounds.end()) {
        sound = *it;
    } else {
        static const auto local = std::make_shared<LocalFileRequests>();
        std::filesystem::path file(path);
        std::string ext = file.extension().string();
        // extension() includes the dot: "/music/My Song.mp3" gives ".mp3", passed on as "mp3",
        // with "My Song" as the name.
        if (!ext.empty())
            ext.erase(0, 1);
        sound = Sound::create(local, "", "", file.stem().string(), path, ext);
        // Must come before the track is published, as topSounds() resolves a file's tag through
        // fileSounds.
        fileSounds.push_back(sound);
    }
    // A track found again may have changed state since it was first chosen, so this is set in both
    // cases.
    sound->state = SoundState::downloaded;
    if (std::find(additionalTags.begin(), additionalTags.end(), sound->tag) !=
        additionalTags.end()) {
        // addToTopList() returns early for a tag already added, so the repeated choice is
        // published here.
        addedToTopListSound = sound;
    } else {
        addToTopList(sound);
    }
    return sound;
}

}  // namespace vantro
