/*
 * Checks the track catalogue and how its tracks are divided into a stored top list and the rest.
 * The fixture builds providers over fake requests and a chosen defaults store; tests seed the
 * array under topListKey or read it back to see what the provider made of it. Expected lists are
 * slices of the catalogue turned into tags, because both halves of the default split follow
 * catalogue order. A restart is imitated by a second provider over the same settings file. The
 * shared instance is tested last, and what is configured there stays in place for the rest of the
 * process.
 */
#include <gtest/gtest.h>

#include <set>

#include "Core/Lifetime.h"
#include "Music/MemoryUserDefaults.h"
#include "Music/SoundCatalogue.h"
#include "Music/SoundProvider.h"
#include "MusicTestSupport.h"
#include "Platform/SettingsUserDefaults.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

using testing::FakeRequests;

std::vector<std::string> tagsOf(const std::vector<std::shared_ptr<Sound>>& sounds) {
    std::vector<std::string> out;
    for (const auto& s : sounds)
        out.push_back(s->tag);
    return out;
}

// The range is half-open: catalogueTags(10, 20) gives rows 10 to 19. Nothing here checks the upper
// bound, so it must not exceed the catalogue size.
std::vector<std::string> catalogueTags(size_t from, size_t to) {
    std::vector<std::string> out;
    for (size_t i = from; i < to; ++i)
        out.push_back(soundCatalogue()[i].tag);
    return out;
}

// Two iterators in braces select the range constructor, and each string is converted to a
// DefaultsValue on the way.
std::vector<DefaultsValue> stored(const std::vector<std::string>& tags) {
    return {tags.begin(), tags.end()};
}

TEST(SoundCatalogue, TwentyUniqueRowsOfTheAgreedForm) {
    const auto& rows = soundCatalogue();
    ASSERT_EQ(rows.size(), 20u);
    std::set<std::string> tags;
    // The start values lie outside the expected durations, so the first row replaces both of them.
    int shortest = 1 << 30, longest = 0;
    for (const auto& r : rows) {
        // insert reports false for a tag already in the set, which is how a duplicate row is
        // caught.
        EXPECT_TRUE(tags.insert(r.tag).second) << r.tag;
        EXPECT_EQ(r.ext, "mp3");
        EXPECT_TRUE(r.artist.empty());
        EXPECT_FALSE(r.name.empty());
        auto by = r.tag.find("_by_");
        ASSERT_NE(by, std::string::npos) << r.tag;
        EXPECT_GT(by, 0u);
        // The size test comes first because size() - 7 is unsigned and would wrap around for a
        // shorter tag. The suffix compared is exactly 7 characters long.
        EXPECT_TRUE(r.tag.size() > 7 && r.tag.compare(r.tag.size() - 7, 7, "_vantro") == 0)
            << r.tag;
        for (char c : r.tag)
            EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '-' || c == '_') << r.tag;
        // A malformed duration yields -1. Stopping here keeps that value from becoming the
        // shortest duration.
        int seconds = durationSeconds(r.duration);
        ASSERT_GT(seconds, 0) << r.duration;
        shortest = std::min(shortest, seconds);
        longest = std::max(longest, seconds);
    }
    EXPECT_EQ(shortest, 61);
    EXPECT_EQ(longest, 5 * 60 + 23);
}

// Good text gives minutes * 60 + seconds, so 12:05 is 725. The seconds need two digits below 60
// and the minutes must be present and numeric; otherwise the result is -1. Zero is a valid
// duration, so only a negative result means failure.
TEST(SoundCatalogue, DurationText) {
    struct Case {
        const char* text;
        int seconds;
    } cases[] = {{"1:01", 61}, {"5:23", 323}, {"0:00", 0}, {"12:05", 725},
                 {"1:60", -1}, {"1:5", -1},   {":05", -1}, {"a:05", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(durationSeconds(c.text), c.seconds) << c.text;
}

class TopListTest : public ::testing::Test {
  protected:
    // Calling this again with the same store stands for another launch: the new provider has only
    // the stored values to go by.
    std::shared_ptr<SoundProvider> make(std::shared_ptr<UserDefaults> d) {
        return std::make_shared<SoundProvider>(requests, std::move(d));
    }
    std::shared_ptr<FakeRequests> requests = std::make_shared<FakeRequests>();
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
};

TEST_F(TopListTest, FirstLaunchStoresTheFirstTenTags) {
    auto provider = make(defaults);
    ASSERT_EQ(provider->sounds.size(), 20u);
    EXPECT_EQ(provider->topTags(), catalogueTags(0, 10));
    auto list = defaults->arrayForKey("topListKey");
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(*list, stored(catalogueTags(0, 10)));
    EXPECT_EQ(tagsOf(provider->topSounds()), catalogueTags(0, 10));
    EXPECT_EQ(tagsOf(provider->otherSounds()), catalogueTags(10, 20));
    // Written once: a later read does not store it again.
    provider->topSounds();
    EXPECT_EQ(defaults->arrayWrites(), 1);
}

// The custom order is neither sorted nor filled up to ten entries.
TEST_F(TopListTest, AStoredCustomOrderIsShownAsItIsAndNotRewritten) {
    auto t = catalogueTags(0, 20);
    std::vector<std::string> custom = {t[14], t[2], t[7]};
    defaults->setArray("topListKey", stored(custom));
    auto provider = make(defaults);
    EXPECT_EQ(tagsOf(provider->topSounds()), custom);
    auto others = tagsOf(provider->otherSounds());
    // 20 tracks less the 3 stored ones leave 17, still starting with row 0.
    EXPECT_EQ(others.size(), 17u);
    EXPECT_EQ(others.front(), t[0]);
    EXPECT_EQ(std::count(others.begin(), others.end(), t[14]), 0);
    // The single write is the setArray above, so the provider itself wrote nothing.
    EXPECT_EQ(defaults->arrayWrites(), 1);
}

// One element that is not a string discards the whole list, including its valid tags, and the
// default ten are written back over it.
TEST_F(TopListTest, UnreadableListsAreReplacedByTheDefault) {
    auto t = catalogueTags(0, 20);
    struct Case {
        const char* what;
        std::vector<DefaultsValue> value;
    } cases[] = {
        {"a number among strings", {t[3], 5LL, t[4]}},
        {"a Boolean", {true}},
        {"a null", {t[1], std::monostate{}}},
    };
    for (const auto& c : cases) {
        defaults->setArray("topListKey", c.value);
        auto provider = make(defaults);
        EXPECT_EQ(tagsOf(provider->topSounds()), catalogueTags(0, 10)) << c.what;
        EXPECT_EQ(*defaults->arrayForKey("topListKey"), stored(catalogueTags(0, 10))) << c.what;
    }
}

// An unknown tag is still a string, so unlike a wrong element kind it costs only its own entry:
// one top track remains and 19 are left over.
TEST_F(TopListTest, UnknownStoredTagsAreSkipped) {
    auto t = catalogueTags(0, 20);
    defaults->setArray("topListKey", stored({"gone_by_nobody_vantro", t[5]}));
    auto provider = make(defaults);
    EXPECT_EQ(tagsOf(provider->topSounds()), std::vector<std::string>{t[5]});
    EXPECT_EQ(provider->otherSounds().size(), 19u);
}

TEST_F(TopListTest, AddingATrackTwicePublishesOnceAndIsForgottenAfterARestart) {
    testing::TempDir dir;
    std::string file = dir.file("Vantro.conf");
    auto settings = std::make_shared<SettingsUserDefaults>(file);
    auto provider = make(settings);
    // With the default top list in rows 0 to 9, index 3 of the others is catalogue row 13.
    auto track = provider->otherSounds()[3];

    Lifetime observer;
    std::vector<std::shared_ptr<Sound>> published;
    // Only new values are asked for, so the count below reflects the additions and not a value
    // present at binding time.
    provider->addedToTopListSound.bind(
        observer, true, {kNew},
        [&](const std::shared_ptr<Sound>& s, ObservableOptions) { published.push_back(s); });
    provider->addToTopList(track);
    provider->addToTopList(track);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0], track);
    EXPECT_EQ(provider->additionalTags, std::vector<std::string>{track->tag});
    EXPECT_EQ(provider->topSounds().back(), track);
    EXPECT_EQ(provider->topSounds().size(), 11u);
    auto others = provider->otherSounds();
    EXPECT_EQ(std::find(others.begin(), others.end(), track), others.end());

    // The added tag lives in additionalTags of the first provider only. A provider that starts
    // from the file shows the default ten again, and the track is back at index 3 of the others.
    auto restarted = make(std::make_shared<SettingsUserDefaults>(file));
    EXPECT_EQ(tagsOf(restarted->topSounds()), catalogueTags(0, 10));
    EXPECT_EQ(tagsOf(restarted->otherSounds())[3], track->tag);
}

// If the file turned 7 into the string "7", it would be skipped as an unknown tag and row 12 would
// remain alone. Getting the default ten shows that it came back as a number and invalidated the
// list.
TEST_F(TopListTest, ANumberStoredThroughTheSettingsFileReadsBackAsANumber) {
    testing::TempDir dir;
    auto settings = std::make_shared<SettingsUserDefaults>(dir.file("Vantro.conf"));
    settings->setArray("topListKey", {soundCatalogue()[12].tag, 7LL});
    auto provider = make(std::make_shared<SettingsUserDefaults>(dir.file("Vantro.conf")));
    EXPECT_EQ(provider->topTags(), catalogueTags(0, 10));
}

TEST(SoundProviderShared, OneInstanceBuiltWithTheConfiguredParts) {
    auto requests = std::make_shared<FakeRequests>();
    auto defaults = std::make_shared<MemoryUserDefaults>();
    // This has to precede the first use of shared() and any other configure call in the process,
    // since a later configure is refused.
    ASSERT_TRUE(SoundProvider::configure(requests, defaults));
    auto a = SoundProvider::shared();
    EXPECT_EQ(a, SoundProvider::shared());
    EXPECT_EQ(a->ud, defaults);
    // Twenty availability checks, one throw-away request each, access ended at once.
    ASSERT_EQ(requests->made.size(), 20u);
    for (const auto& r : requests->made) {
        EXPECT_TRUE(r->conditional);
        EXPECT_EQ(r->ends, 1);
    }
    // The refusal leaves the existing instance in place, still the same object as before.
    EXPECT_FALSE(SoundProvider::configure(std::make_shared<FakeRequests>(), defaults));
    EXPECT_EQ(SoundProvider::shared(), a);
}

}  // namespace
}  // namespace vantro
