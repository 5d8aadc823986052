#include <gtest/gtest.h>

#include <QScrollBar>
#include <algorithm>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "Core/Console.h"
#include "Core/Resources.h"
#include "Effects/Effect.h"
#include "Effects/EffectFactory.h"
#include "Effects/EffectTable.h"
#include "Engine/EffectState.h"
#include "Engine/RedactorScreenViewsFactory.h"
#include "Flows/Common/ScreenTable.h"
#include "Flows/RedactorScreen/Views/Effect/EffectCollection/EffectCollection.h"
#include "Flows/RedactorScreen/Views/Effect/EffectCollection/EffectCollectionCell.h"
#include "Flows/RedactorScreen/Views/Effect/EffectCollection/EffectCollectionViewLayout.h"
#include "Flows/RedactorScreen/Views/Effect/EffectCollection/EffectCollectionViewModel.h"
#include "Flows/RedactorScreen/Views/Effect/EffectView.h"
#include "Flows/RedactorScreen/Views/TimeLine/MakeTimeLine.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineLayer.h"

namespace vantro {
namespace {

// Members are destroyed in reverse order, so the view goes before the session whose mediator it
// was given. The collection pointer is borrowed from the view and is fetched only after
// buildCollection.
struct Picker {
    Picker() {
        view = std::make_unique<EffectView>();
        view->setViewModel(EffectViewViewModel{session.session->redactorMediator});
        view->adaptToScreen();
        view->buildCollection();
        view->resize(390, 224);
        view->show();
        test::spinFor(10);
        collection = view->collection();
        published = std::make_shared<std::vector<std::shared_ptr<EffectType>>>();
        auto list = published;
        // The callback owns a share of the list, so the vector stays valid for as long as the
        // binding can still push into it.
        session.hub().effectApplying.bind(
            lifetime, true, {kNew},
            [list](const std::shared_ptr<EffectType>& e, auto) { list->push_back(e); });
    }
    // The centre of tile INDEX in the row's viewport.
    QPointF tileCentre(int index) const {
        // Item frames are in row coordinates, so the scroll offset comes off: a centre at 125 with
        // the row scrolled by 40 lies at 85 in the viewport. The offset is read at the time of the
        // call, so a point taken before scrolling is stale afterwards.
        return collection->layout().frameOfItem(index).center() -
               QPointF(collection->horizontalScrollBar()->value(), 0);
    }
    test::Session session;
    std::unique_ptr<EffectView> view;
    EffectCollection* collection = nullptr;
    std::shared_ptr<std::vector<std::shared_ptr<EffectType>>> published;
    Lifetime lifetime;
};

TEST(EffectPicker, HoldingATilePublishesThatFactorysInstanceAndLettingGoPublishesNone) {
    Picker picker;
    picker.session.load(2.0);
    auto* viewport = picker.collection->viewport();
    auto model = picker.collection->viewModel();
    ASSERT_TRUE(test::waitUntil([&] { return model->effectFactory() != nullptr; }));
    const auto factory = model->effectFactory();

    ASSERT_TRUE(test::holdUntil(viewport, picker.tileCentre(0),
                                [&] { return picker.collection->isHolding(); }));
    ASSERT_EQ(picker.published->size(), 2u);
    EXPECT_EQ((*picker.published)[0], factory->effectFor(Effect::glitch));
    EXPECT_EQ((*picker.published)[1], nullptr);

    // The last tile, after scrolling the row to its end with the wheel.
    QWheelEvent wheel(QPointF(100, 20), viewport->mapToGlobal(QPointF(100, 20)), QPoint(),
                      QPoint(0, -2400), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    ASSERT_GT(picker.collection->horizontalScrollBar()->value(), 0);
    ASSERT_TRUE(test::holdUntil(viewport, picker.tileCentre(12),
                                [&] { return picker.collection->isHolding(); }));
    ASSERT_EQ(picker.published->size(), 4u);
    EXPECT_EQ((*picker.published)[2], factory->effectFor(Effect::rainbow));
    EXPECT_EQ((*picker.published)[3], nullptr);
    EXPECT_FALSE(picker.collection->viewModel()->nowEffectApplied());
}

// The effects are built off the main thread: a hold that begins before they have arrived
// applies its effect when they do, and one that ended meanwhile applies nothing.
TEST(EffectPicker, AHoldBeforeTheEffectsArriveAppliesItsEffectWhenTheyDo) {
    for (bool letGo : {false, true}) {
        Picker picker;
        auto model = picker.collection->viewModel();
        picker.session.load(1.0);
        model->startApplyingEffect(2);
        EXPECT_TRUE(picker.published->empty()) << letGo;  // nothing built on the main thread
        if (letGo)
            model->stopApplyingEffect();
        ASSERT_TRUE(test::waitUntil([&] { return model->effectFactory() != nullptr; }));
        test::spinFor(20);
        if (letGo) {
            EXPECT_TRUE(picker.published->empty());
            EXPECT_FALSE(model->nowEffectApplied());
            continue;
        }
        ASSERT_EQ(picker.published->size(), 1u);
        EXPECT_EQ(picker.published->front(),
                  model->effectFactory()->effectFor(selectableEffects()[2]));
        EXPECT_TRUE(model->nowEffectApplied());
        model->stopApplyingEffect();
        EXPECT_EQ(picker.published->back(), nullptr);
    }
}

TEST(EffectPicker, ShortPressesHoldsBetweenTilesAndHoldsWithoutAVideoPublishNothing) {
    Picker picker;
    auto* viewport = picker.collection->viewport();
    std::vector<std::string> lines;
    setConsoleSink([&lines](std::string_view line) { lines.emplace_back(line); });
    // No video yet: no factory, nothing published.
    ASSERT_TRUE(test::holdUntil(viewport, picker.tileCentre(0),
                                [&] { return picker.collection->isHolding(); }));
    EXPECT_TRUE(picker.published->empty());

    picker.session.load(1.0);
    test::holdMouse(viewport, picker.tileCentre(1), 50);  // shorter than the hold
    EXPECT_TRUE(picker.published->empty());
    const QRectF first = picker.collection->layout().frameOfItem(0);
    ASSERT_TRUE(test::holdUntil(viewport, QPointF(first.right() + 5, first.center().y()),
                                [&] { return picker.collection->isHolding(); }));
    EXPECT_TRUE(picker.published->empty());
    setConsoleSink({});
    EXPECT_NE(std::find(lines.begin(), lines.end(), "No effect tile under the press"), lines.end());
}

TEST(EffectPicker, HoldingPastTheEndOfTheVideoClosesTheStrokeOnRelease) {
    Picker picker;
    // The strip hands its colours over to complete the effect snapshot.
    std::unique_ptr<VideoTimeLineLayer> timeLine(
        makeTimeLine(*picker.session.session->viewsFactory));
    timeLine->resize(390, 60);
    timeLine->show();
    test::spinFor(5);
    picker.session.hub().haveAllViewsAdded = true;
    picker.session.load(0.6);
    auto& hub = picker.session.hub();
    auto& undo = *picker.session.session->undoManager;
    auto* viewport = picker.collection->viewport();
    test::press(viewport, picker.tileCentre(0));
    ASSERT_TRUE(test::waitUntil([&] { return hub.effectApplying.value() != nullptr; }, 2000));
    // The clip plays out (the stroke does not loop) and stops; the hold goes on.
    ASSERT_TRUE(test::waitUntil([&] { return !hub.isPlaying.value(); }, 5000));
    test::spinFor(100);
    EXPECT_NE(hub.effectApplying.value(), nullptr);
    test::release(viewport, picker.tileCentre(0));
    EXPECT_EQ(hub.effectApplying.value(), nullptr);
    ASSERT_EQ(undo.effectStates().size(), 2u);
    EXPECT_TRUE(hub.isEffectUndoEnabled.value());
    // The whole strip from the press to the end took the glitch's colour.
    const auto& colours = undo.effectStates().back()->timeLineSegmentColors;
    const auto glitch =
        picker.collection->viewModel()->effectFactory()->effectFor(Effect::glitch)->timeLineColor();
    EXPECT_EQ(colours.back(), glitch);
    EXPECT_GT(std::count(colours.begin(), colours.end(), glitch), 0.9 * colours.size());
}

TEST(EffectPicker, HidingTheRowInTheMiddleOfAHoldClosesTheStroke) {
    Picker picker;
    picker.session.load(2.0);
    test::press(picker.collection->viewport(), picker.tileCentre(3));
    ASSERT_TRUE(test::waitUntil([&] { return picker.published->size() == 1; }, 2000));
    picker.view->hide();
    // Hiding must publish the null at once, with no event loop turn. The release that follows
    // finds the stroke already closed, so the count stays at 2.
    ASSERT_EQ(picker.published->size(), 2u);
    EXPECT_EQ(picker.published->back(), nullptr);
    test::release(picker.collection->viewport(), picker.tileCentre(3));
    EXPECT_EQ(picker.published->size(), 2u);
}

// The row's tiles are the effect table's rows that have an icon, in the table's order, each with
// its title: an effect added to the table reaches the picker without another list to update.
TEST(EffectPicker, TheTilesAreTheEffectTablesRowsWithAnIcon) {
    Picker picker;
    std::vector<std::string> expected;
    for (const EffectRow& row : effectTable()) {
        if (row.iconName)
            expected.emplace_back(row.title);
    }
    auto cells = picker.collection->findChildren<EffectCollectionCell*>();
    std::sort(cells.begin(), cells.end(),
              [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    std::vector<std::string> shown;
    for (const auto* cell : cells)
        shown.push_back(cell->label()->text().toStdString());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(picker.collection->numberOfItems(), static_cast<int>(expected.size()));
}

// The tiles' pictures are read off the main thread after the row is built: each tile gets its
// effect's artwork, the same picture the file holds.
TEST(EffectPicker, EveryTileGetsItsArtworkAfterTheRowIsBuilt) {
    Picker picker;
    ASSERT_TRUE(test::waitUntil([&] { return picker.collection->artworkLoaded(); }, 10000));
    const auto& cells = picker.collection->cells();
    ASSERT_EQ(cells.size(), selectableEffects().size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const auto name = iconName(selectableEffects()[i]);
        ASSERT_TRUE(name);
        const auto path = resourcePath(*name, "png");
        ASSERT_TRUE(path) << *name;
        const QImage expected(QString::fromStdString(*path));
        ASSERT_FALSE(expected.isNull()) << *path;
        EXPECT_EQ(cells[i]->image(), expected) << *name;
    }
}

TEST(EffectPicker, TileSizesFollowTheScreen) {
    struct Case {
        double height, width, spacing, insets;
    };
    for (const Case& c : {Case{812, 66, 10, 16}, Case{844, 66, 10, 16}, Case{896, 76, 10, 16},
                          Case{600, 56, 13, 12}, Case{568, 56, 13, 12}}) {
        // The screen size is global state, so it is set before each layout is built and put back
        // after the loop. The EXPECT checks do not leave the test on failure, so the reset is
        // still reached.
        MainScreen::setSize(390, c.height);
        EffectCollectionViewLayout layout;
        EXPECT_EQ(layout.itemSize(), QSizeF(c.width, c.width + 14)) << c.height;
        EXPECT_EQ(layout.itemSpacing, c.spacing);
        EXPECT_EQ(layout.insetsLeft, c.insets);
        // The second tile starts after the inset, one tile and one gap: 16 + 66 + 10 = 92 at
        // height 844, and 12 + 56 + 13 = 81 at height 600.
        EXPECT_EQ(layout.frameOfItem(1).x(), c.insets + c.width + c.spacing);
    }
    MainScreen::setSize(MainScreen::kDefaultWidth, MainScreen::kDefaultHeight);
}

}  // namespace
}  // namespace vantro
