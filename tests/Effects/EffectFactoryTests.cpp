#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Console.h"

#include "Effects/EffectFactory.h"
#include "EffectsTestSupport.h"

namespace vantro {
namespace {

template <class T>
bool is(const EffectType& effect) {
    return dynamic_cast<const T*>(&effect) != nullptr;
}

// The colour mirrors are one class with a variant each.
bool isMirror(const EffectType& effect, Effect variant) {
    const auto* mirror = dynamic_cast<const ColorMirrorEffect*>(&effect);
    return mirror && mirror->variant() == variant;
}

class EffectFactoryTest : public testing::EffectsTest {};

// Every kind of the table is built once, of its own class, for the factory's frame size.
TEST_F(EffectFactoryTest, EachKindMapsToOneInstanceOfItsClass) {
    EffectFactory f(640, 360);
    const std::pair<Effect, bool (*)(const EffectType&)> classes[] = {
        {Effect::none, [](const EffectType& e) { return is<NoneEffect>(e); }},
        {Effect::glitch, [](const EffectType& e) { return is<Glitch>(e); }},
        {Effect::colorMirror, [](const EffectType& e) { return isMirror(e, Effect::colorMirror); }},
        {Effect::colorMirror2,
         [](const EffectType& e) { return isMirror(e, Effect::colorMirror2); }},
        {Effect::snow, [](const EffectType& e) { return is<SnowFilter>(e); }},
        {Effect::colorPop, [](const EffectType& e) { return is<ColorPopEffect>(e); }},
        {Effect::lights, [](const EffectType& e) { return is<LightsEffect>(e); }},
        {Effect::space, [](const EffectType& e) { return is<SpaceEffect>(e); }},
        {Effect::flare, [](const EffectType& e) { return is<FlareEffect>(e); }},
        {Effect::separate, [](const EffectType& e) { return is<SeparateEffect>(e); }},
        {Effect::black3, [](const EffectType& e) { return is<Black3Effect>(e); }},
        {Effect::colorPop9, [](const EffectType& e) { return is<ColorPop9Effect>(e); }},
        {Effect::oldFilm, [](const EffectType& e) { return is<OldFilmEffect>(e); }},
        {Effect::rainbow, [](const EffectType& e) { return is<RainbowEffect>(e); }},
    };
    ASSERT_EQ(std::size(classes), allCases().size());
    for (const auto& [kind, isItsClass] : classes) {
        SCOPED_TRACE(title(kind));
        auto effect = f.effectFor(kind);
        ASSERT_TRUE(effect);
        EXPECT_TRUE(isItsClass(*effect));
        EXPECT_EQ(f.effectFor(kind), effect);
        EXPECT_EQ(effect->timeLineColor(), timeLineColor(kind));
        EXPECT_EQ(effect->imageSize(), (Size{640, 360}));
    }
    ASSERT_TRUE(f.effectAs<ColorPopEffect>(Effect::colorPop));
    EXPECT_TRUE(f.effectAs<ColorPopEffect>(Effect::colorPop)->color1());
    EXPECT_FALSE(f.effectAs<ColorPopEffect>(Effect::glitch));
    queue->runPending();
}

// The console's lines while it lives; stderr again afterwards, however the test ends.
struct ConsoleLines {
    ConsoleLines() {
        setConsoleSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~ConsoleLines() { setConsoleSink({}); }
    std::vector<std::string> lines;
};

// Each effect asks its filters for the frame. A filter that does not resolve would be said on the
// console and leave the frame as it came or only zoomed (what none does), so the console and the
// pixels are both checked.
TEST_F(EffectFactoryTest, EveryEffectsFiltersResolveAndChangeTheFrame) {
    ConsoleLines console;
    EffectFactory f(320, 180);
    queue->runPending();
    Image frame = testing::colourfulFrame(320, 180);
    auto input = testing::renderFrame(frame, 320, 180);
    auto zoomed = testing::renderFrame(f.effectFor(Effect::none)->apply(frame, 1.0), 320, 180);
    EXPECT_NE(zoomed->data, input->data);
    for (Effect kind : selectableEffects()) {
        SCOPED_TRACE(title(kind));
        auto out = testing::renderFrame(f.effectFor(kind)->apply(frame, 1.0), 320, 180);
        ASSERT_TRUE(out);
        EXPECT_NE(out->data, input->data);
        EXPECT_NE(out->data, zoomed->data);
    }
    for (const auto& line : console.lines)
        EXPECT_NE(line.rfind("Filter:", 0), 0u) << line;
}

TEST_F(EffectFactoryTest, ANewFactoryLeavesTheOldEffectsIntact) {
    auto first = std::make_unique<EffectFactory>(640, 360);
    std::shared_ptr<EffectType> kept = first->effectFor(Effect::snow);
    EffectFactory second(1080, 1920);
    EXPECT_NE(second.effectFor(Effect::snow), kept);
    first.reset();
    queue->runPending();
    EXPECT_EQ(kept->imageSize(), (Size{640, 360}));
    Image frame = testing::solidFrame(640, 360, 0, 0, 0);
    EXPECT_EQ(kept->apply(frame, 1).extent(), Rect::make(0, 0, 640, 360));
}

}  // namespace
}  // namespace vantro
