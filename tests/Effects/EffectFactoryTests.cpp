#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Console.h"

#include "Effects/EffectFactory.h"
#include "EffectsTestSupport.h"

namespace vantro {
namespace {

class EffectFactoryTest : public testing::EffectsTest {};

TEST_F(EffectFactoryTest, EachKindMapsToItsField) {
    EffectFactory f(640, 360);
    const std::pair<Effect, std::shared_ptr<EffectType>> fields[] = {
        {Effect::none, f.none},
        {Effect::glitch, f.glitch},
        {Effect::colorMirror, f.colorMirror},
        {Effect::colorMirror2, f.colorMirror2},
        {Effect::snow, f.snow},
        {Effect::colorPop, f.colorPop},
        {Effect::lights, f.lights},
        {Effect::space, f.space},
        {Effect::flare, f.flare},
        {Effect::separate, f.separate},
        {Effect::black3, f.black3},
        {Effect::colorPop9, f.colorPop9},
        {Effect::oldFilm, f.oldFilf},
        {Effect::rainbow, f.rainbow},
    };
    for (const auto& [kind, field] : fields) {
        SCOPED_TRACE(title(kind));
        ASSERT_TRUE(field);
        EXPECT_EQ(f.effectFor(kind), field);
        EXPECT_EQ(f.effectFor(kind), f.effectFor(kind));
        EXPECT_EQ(field->timeLineColor(), timeLineColor(kind));
        EXPECT_EQ(field->imageSize(), (Size{640, 360}));
    }
    EXPECT_TRUE(f.colorPop->color1());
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
    auto zoomed = testing::renderFrame(f.none->apply(frame, 1.0), 320, 180);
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
