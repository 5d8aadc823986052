#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "Music/SoundCatalogue.h"
#include "Music/SoundFetcher.h"
#include "MusicTestSupport.h"
#include "Platform/OnDemandResources.h"
#include "Platform/ResourcePackManifest.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

namespace fs = std::filesystem;

fs::path packFolder() {
    return fs::path(VANTRO_TEST_RESOURCES_DIR) / "music-pack";
}

// Gives a reference into the catalogue, which must not be empty. Of equally short rows the first
// wins, because the comparison is strict.
const SoundCatalogueRow& shortestRow() {
    const SoundCatalogueRow* best = &soundCatalogue()[0];
    for (const auto& r : soundCatalogue()) {
        if (durationSeconds(r.duration) < durationSeconds(best->duration))
            best = &r;
    }
    return *best;
}

// The number after "KEY:" or "KEY=" in a tool's output; a huge value when it is missing.
double number(const std::string& text, const std::string& key) {
    // Goes on past a match that is only part of a longer name: for "duration", a line
    // "duration_ts=5" is skipped and "duration=61.04" gives 61.04.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        size_t p = at + key.size();
        if (p >= text.size() || (text[p] != ':' && text[p] != '='))
            continue;
        try {
            // stod skips leading blanks and stops at the unit, so "max_volume: -3.2 dB" gives
            // -3.2. Text such as "N/A" throws and ends as the huge value.
            return std::stod(text.substr(p + 1));
        } catch (const std::exception&) {
            return 1e9;
        }
    }
    // This fails each check that uses it: it is far from a track length, above the peak limit and
    // above the upper mean limit.
    return 1e9;
}

TEST(MusicPack, TheManifestListsEveryCatalogueTrackWithItsTrueSizeAndDigest) {
    std::string error;
    auto manifest = ResourcePackManifest::parse(
        testing::readFile((packFolder() / "manifest.json").string()), &error);
    ASSERT_TRUE(manifest) << error;
    EXPECT_TRUE(manifest->refused().empty());
    // Equal counts, with an entry found for each row below, leave no room for extra tracks as long
    // as the tags are unique.
    ASSERT_EQ(manifest->entries().size(), soundCatalogue().size());
    for (const auto& row : soundCatalogue()) {
        SCOPED_TRACE(row.tag);
        const ResourcePackEntry* e = manifest->entry(row.tag);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->file, row.tag + "." + row.ext);
        std::string bytes = testing::readFile((packFolder() / e->file).string());
        EXPECT_EQ(static_cast<int64_t>(bytes.size()), e->size);
        EXPECT_EQ(testing::sha256Hex(bytes), e->sha256);
    }
}

TEST(MusicPack, TracksAreStereoMp3OfTheirListedLengthAndSensibleLevels) {
    const SoundCatalogueRow& shortest = shortestRow();
    // The index is fixed, so the next line guards it: a reordered catalogue stops the test here
    // instead of probing some other track.
    const SoundCatalogueRow& longest = soundCatalogue()[15];
    ASSERT_EQ(longest.duration, "5:23");
    for (const auto* row : {&shortest, &longest}) {
        SCOPED_TRACE(row->tag);
        std::string path = (packFolder() / (row->tag + ".mp3")).string();
        std::string probe = testing::commandOutput(
            "ffprobe -v error -show_entries stream=codec_name,sample_rate,channels "
            "-show_entries format=duration -of default=noprint_wrappers=1 \"" +
            path + "\"");
        EXPECT_NE(probe.find("codec_name=mp3"), std::string::npos) << probe;
        EXPECT_NE(probe.find("sample_rate=44100"), std::string::npos) << probe;
        EXPECT_NE(probe.find("channels=2"), std::string::npos) << probe;
        // The allowance is in seconds: "5:23" is 323 s, so 322.7 to 323.3 passes.
        EXPECT_NEAR(number(probe, "duration"), durationSeconds(row->duration), 0.3) << probe;
    }
    // volumedetect reports through ffmpeg's log on stderr, hence the 2>&1. The -nostdin keeps
    // ffmpeg from reading the terminal of the test run.
    std::string levels = testing::commandOutput("ffmpeg -nostdin -hide_banner -i \"" +
                                                (packFolder() / (shortest.tag + ".mp3")).string() +
                                                "\" -af volumedetect -f null - 2>&1");
    double peak = number(levels, "max_volume");
    double mean = number(levels, "mean_volume");
    EXPECT_LT(peak, -0.5) << levels;  // no clipping
    EXPECT_GT(mean, -28.0) << levels;
    EXPECT_LT(mean, -10.0) << levels;
}

TEST(MusicPack, TracksDifferFromEachOther) {
    // Distinct pieces: no two files share their opening bytes of audio.
    std::set<std::string> openings;
    for (const auto& row : soundCatalogue()) {
        std::string bytes = testing::readFile((packFolder() / (row.tag + ".mp3")).string());
        // Keeps the slice below within the file: it ends at byte 24096, and substr throws when its
        // start lies past the end.
        ASSERT_GT(bytes.size(), 40000u);
        // Starts well into the file, so that a differing title tag at the front cannot make equal
        // audio look distinct. Equal slices merge in the set and the count falls short.
        openings.insert(bytes.substr(20000, 4096));
    }
    EXPECT_EQ(openings.size(), soundCatalogue().size());
}

TEST(SoundFetcher, ListsAndFetchesCatalogueTracksFromTheInstalledPack) {
    testing::ensureQtApplication();
    vantro::testing::TempDir dir;
    std::string source = "file://" + packFolder().string();
    auto odr = OnDemandResources::create({source, (dir.path() / "cache").string(), 5000});
    SoundFetcher fetcher(odr, 60);

    auto listing = fetcher.list();
    ASSERT_EQ(listing.size(), 20u);
    for (const auto& l : listing)
        EXPECT_EQ(l.state, SoundState::unloaded) << l.row.tag;

    const SoundCatalogueRow& row = shortestRow();
    // Collected while fetch() runs; it returns once the outcome is known, so the list is complete
    // when read below.
    std::vector<double> fractions;
    auto result = fetcher.fetch(row.tag, [&](double f) { fractions.push_back(f); });
    ASSERT_TRUE(result.path) << result.error->localizedDescription;
    EXPECT_EQ(testing::readFile(*result.path),
              testing::readFile((packFolder() / (row.tag + ".mp3")).string()));
    ASSERT_FALSE(fractions.empty());
    EXPECT_EQ(fractions.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));

    // A second listing has to show the new file, and only for the fetched tag.
    for (const auto& l : fetcher.list()) {
        EXPECT_EQ(l.state, l.row.tag == row.tag ? SoundState::downloaded : SoundState::unloaded)
            << l.row.tag;
    }

    // A tag outside the catalogue gives an error of its own, and no path.
    auto unknown = fetcher.fetch("no-such_by_nobody_vantro");
    EXPECT_FALSE(unknown.path);
    ASSERT_TRUE(unknown.error);
    EXPECT_NE(unknown.error->localizedDescription.find("no catalogue track"), std::string::npos);
}

TEST(SoundFetcher, AFailedFetchReportsTheError) {
    testing::ensureQtApplication();
    vantro::testing::TempDir dir;
    // The folder exists but holds no manifest, so the failure is about the pack's content and not
    // a missing folder.
    fs::create_directories(dir.path() / "empty-pack");
    auto odr = OnDemandResources::create(
        {"file://" + (dir.path() / "empty-pack").string(), (dir.path() / "cache").string(), 5000});
    auto result = SoundFetcher(odr, 60).fetch(soundCatalogue()[0].tag);
    EXPECT_FALSE(result.path);
    ASSERT_TRUE(result.error);
    EXPECT_NE(result.error->localizedDescription.find("manifest"), std::string::npos);
}

}  // namespace
}  // namespace vantro
