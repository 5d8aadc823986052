#include <gtest/gtest.h>

#include <map>

#include "Engine/ExportOptions.h"

namespace vantro {
namespace {

// Settings in memory.
class Defaults final : public UserDefaults {
  public:
    bool boolForKey(const std::string&) const override { return false; }
    void setBool(const std::string&, bool) override {}
    std::optional<std::vector<DefaultsValue>> arrayForKey(const std::string& key) const override {
        auto it = arrays.find(key);
        return it == arrays.end() ? std::nullopt : std::make_optional(it->second);
    }
    void setArray(const std::string& key, const std::vector<DefaultsValue>& value) override {
        arrays[key] = value;
    }
    void removeKey(const std::string& key) override { arrays.erase(key); }
    std::map<std::string, std::vector<DefaultsValue>> arrays;
};

TEST(ExportOptions, OnlySizesSmallerThanTheSourceAreOffered) {
    struct Case {
        Size source;
        std::vector<ExportSize> offered;
    };
    using enum ExportSize;
    const Case cases[] = {
        {{3840, 2160}, {original, p1080, p720, p480}},
        {{7680, 4320}, {original, p2160, p1080, p720, p480}},
        {{1080, 1920}, {original, p720, p480}},  // upright: the short side counts
        {{1280, 720}, {original, p480}},
        {{640, 360}, {original}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(offeredSizes(c.source), c.offered) << c.source.width << "x" << c.source.height;
}

TEST(ExportOptions, WhatTheSourceCannotGiveIsRefusedWithTheReason) {
    struct Case {
        ExportOptions options;
        Size source;
        const char* mentions;  // nullptr: possible
    };
    const auto sized = [](ExportSize s) { return ExportOptions{.size = s}; };
    const auto boxed = [](Size b) { return ExportOptions{.box = b}; };
    const auto rated = [](int fps) { return ExportOptions{.frameRate = fps}; };
    const Case cases[] = {
        {sized(ExportSize::p1080), {3840, 2160}, nullptr},
        {sized(ExportSize::p1080), {1920, 1080}, nullptr},  // the source's own size
        {sized(ExportSize::p2160), {1920, 1080}, "cannot give 2160p"},
        {sized(ExportSize::p720), {640, 360}, "640x360"},
        {boxed({1280, 1280}), {1920, 1080}, nullptr},
        {boxed({3840, 2160}), {1920, 1080}, "without enlarging"},
        {boxed({1, 1}), {1920, 1080}, "too small"},
        {rated(60), {640, 360}, nullptr},  // above the source's rate: frames repeat
        {rated(121), {640, 360}, "frame rate"},
        {rated(-1), {640, 360}, "frame rate"},
    };
    for (const auto& c : cases) {
        auto why = whyImpossible(c.options, c.source);
        if (!c.mentions) {
            EXPECT_FALSE(why) << *why;
            continue;
        }
        ASSERT_TRUE(why) << c.mentions;
        EXPECT_NE(why->find(c.mentions), std::string::npos) << *why;
    }
}

TEST(ExportOptions, ANamedSizeBecomesABoxOfTheSourcesProportions) {
    ExportOptions o{.size = ExportSize::p720, .frameRate = 60, .quality = ExportQuality::best};
    auto s = videoSettingsFor(o, {2160, 3840});
    EXPECT_EQ(exportPictureSize({2160, 3840}, s.maximumSize), (PictureSize{720, 1280}));
    EXPECT_EQ(s.frameRate, 60);
    EXPECT_EQ(s.quality, ExportQuality::best);
    // The original size and a size the source only just has need no box.
    EXPECT_EQ(videoSettingsFor({}, {640, 360}).maximumSize, Size{});
    EXPECT_EQ(videoSettingsFor(ExportOptions{.size = ExportSize::p1080}, {1920, 1080}).maximumSize,
              Size{});
}

TEST(ExportOptions, TheChoiceIsRememberedAndABrokenSettingGivesTheDefaults) {
    Defaults defaults;
    EXPECT_EQ(loadExportOptions(defaults), ExportOptions{});
    const ExportOptions chosen{.size = ExportSize::p720,
                               .frameRate = 60,
                               .container = exportContainerOfExtension("mp4"),
                               .quality = ExportQuality::standard};
    storeExportOptions(defaults, chosen);
    EXPECT_EQ(loadExportOptions(defaults), chosen);

    const std::vector<std::vector<DefaultsValue>> broken = {
        {},
        {DefaultsValue(std::string("huge")), DefaultsValue(1000LL),
         DefaultsValue(std::string("avi")), DefaultsValue(std::string("ultra"))},
        {DefaultsValue(42LL), DefaultsValue(std::string("60")), DefaultsValue(true),
         DefaultsValue()},
    };
    for (const auto& value : broken) {
        defaults.setArray(kExportOptionsKey, value);
        EXPECT_EQ(loadExportOptions(defaults), ExportOptions{});
    }
}

}  // namespace
}  // namespace vantro
