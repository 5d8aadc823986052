#include <gtest/gtest.h>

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
