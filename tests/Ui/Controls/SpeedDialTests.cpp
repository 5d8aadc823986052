#include <gtest/gtest.h>

#include <QImage>
#include <QWheelEvent>

#include "ControlsTestSupport.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/ApplySpeedButton.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/ArcLayer.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/CircularSlider.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SliderLayer.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedControlsView.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedControlsViewModelImpl.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedLayersContainer.h"
#include "Flows/RedactorScreen/Views/BottomControls/SpeedControls/SpeedReadout.h"

namespace vantro {
namespace {

using test::CountingHaptics;

// The dial on its own, on a real hub, with a counting haptic engine.
struct Dial {
    // The application object must exist before any widget is built. The container and slider are
    // borrowed from the view, so they are valid only while the view lives.
    Dial() {
        test::qtTestApp();
        model = std::make_shared<SpeedControlsViewModelImpl>(hub, haptics);
        view = std::make_unique<SpeedControlsView>(model);
        view->resize(390, 390);
        view->show();
        test::spinFor(10);
        container = view->layersContainer();
        slider = container->sliderLayer()->slider();
    }
    // Presses the slider's ring where value V lies (the thumb jumps there), then lets go.
    void tapDial(double v) {
        // dialPoint gives whole pixels, so the value reached may differ slightly from v. A v
        // outside 0 to 1 is allowed and gives a point beyond the end of the track.
        const QPoint p = test::dialPoint(slider->width(), v);
        test::press(slider, p);
        test::release(slider, p);
    }
    std::vector<double> published(Observable<std::optional<double>>& o) {
        std::vector<double> values;
        o.bind(lifetime, false, {kNew}, [&values](const std::optional<double>& v, auto) {
            if (v)
                values.push_back(*v);
        });
        return values;
    }
    std::shared_ptr<RedactorMediator> hub = std::make_shared<RedactorMediator>();
    std::shared_ptr<CountingHaptics> haptics = std::make_shared<CountingHaptics>();
    std::shared_ptr<SpeedControlsViewModelImpl> model;
    std::unique_ptr<SpeedControlsView> view;
    SpeedLayersContainer* container = nullptr;
    CircularSlider* slider = nullptr;
    Lifetime lifetime;
};

TEST(SpeedDialModel, PublishesTheFactorOfTheLastSliderValueOnPressAndRelease) {
    struct Case {
        double value, factor;
    };
    // The factors follow two straight lines with a flat band between them. Below the band it is
    // 0.3 + 1.4 * value, so 0.44 gives 0.916; above it is 4 * value - 1, so 0.56 gives 1.24. Both
    // band edges, 0.45 and 0.55, belong to the band and give exactly 1.0, where the lines would
    // give 0.93 and 1.2.
    const Case cases[] = {{0.44, 0.916}, {0.56, 1.24}, {0, 0.3},   {1, 3.0},    {0.35, 0.79},
                          {0.45, 1.0},   {0.55, 1.0},  {0.5, 1.0}, {0.2, 0.58}, {0.75, 2.0}};
    auto hub = std::make_shared<RedactorMediator>();
    SpeedControlsViewModelImpl model(hub, std::make_shared<CountingHaptics>());
    std::vector<double> starts, ends;
    Lifetime lifetime;
    // An empty optional is recorded as -1, which no expected factor equals, so publishing without
    // a value fails the comparison.
    hub->startSpeedApplying.bind(lifetime, true, {kNew},
                                 [&](const auto& v, auto) { starts.push_back(v.value_or(-1)); });
    hub->endSpeedApplying.bind(lifetime, true, {kNew},
                               [&](const auto& v, auto) { ends.push_back(v.value_or(-1)); });
    for (const Case& c : cases) {
        // The angle 0.7 is the same in each case and unrelated to the value, so a result of 0 can
        // only come from the centre band rule and not from the input.
        model.sliderValueChanged(0.7, c.value);
        model.beginSpeedApplying();
        model.finishSpeedApplying();
        ASSERT_FALSE(starts.empty());
        EXPECT_NEAR(starts.back(), c.factor, 1e-9) << c.value;
        EXPECT_NEAR(ends.back(), c.factor, 1e-9) << c.value;
        // Inside the centre band the arc collapses to the top.
        const bool centre = c.value >= 0.45 && c.value <= 0.55;
        EXPECT_EQ(model.radianAngle().value(), centre ? 0.0 : 0.7) << c.value;
    }
}

TEST(SpeedDialModel, TicksFollowTheArmingRules) {
    auto hub = std::make_shared<RedactorMediator>();
    auto haptics = std::make_shared<CountingHaptics>();
    SpeedControlsViewModelImpl model(hub, haptics);
    struct Step {
        double value;
        int ticksAfter;
    };
    // 0.37 enters a window; 0.39 is still within 0.05 of it; 0.30 re-arms without a tick; 0.36
    // enters the window again; wobbling inside it plays nothing more; the far right end ticks
    // only after the report that re-armed.
    const Step steps[] = {{0.30, 0}, {0.37, 1},  {0.39, 1}, {0.30, 1}, {0.36, 2},
                          {0.37, 2}, {0.365, 2}, {0.99, 2}, {0.99, 3}, {0.985, 3}};
    // One model serves the whole sequence because arming carries over from report to report;
    // reordering the steps changes the result. The expected counts are running totals, not ticks
    // per step.
    for (const Step& s : steps) {
        model.sliderValueChanged(0, s.value);
        EXPECT_EQ(haptics->taps.load(), s.ticksAfter) << s.value;
    }
}

TEST(SpeedDialModel, FirstReportInsideAWindowTicksAtOnceAndTheTopWindowHoldsHalfway) {
    for (double v : {0.5, 0.01, 0.13, 0.63, 0.875}) {
        auto haptics = std::make_shared<CountingHaptics>();
        // A new model for each value makes it a first report, with no arming state left from the
        // value before.
        SpeedControlsViewModelImpl model(std::make_shared<RedactorMediator>(), haptics);
        model.sliderValueChanged(0, v);
        EXPECT_EQ(haptics->taps.load(), 1) << v;
    }
    // These values lie just outside or between the windows. 0.48 and 0.52 show that the tick
    // window at the top is narrower than the centre band: both give factor 1.0, yet neither ticks.
    for (double v : {0.48, 0.52, 0.1, 0.3, 0.98, 0.02}) {
        EXPECT_FALSE(SpeedControlsViewModelImpl::isInHapticWindow(v)) << v;
    }
}

TEST(SpeedDialView, DraggingTheRingPublishesAnglesAndTheFactorsOfTheValuesReached) {
    Dial dial;
    auto starts = std::make_shared<std::vector<double>>();
    dial.hub->startSpeedApplying.bind(dial.lifetime, true, {kNew}, [starts](const auto& v, auto) {
        starts->push_back(v.value_or(-1));
    });
    struct Case {
        double value, factor;
    };
    // Pixel positions give the value to about a hundredth.
    for (const Case& c : {Case{0.0, 0.3}, Case{1.0, 3.0}, Case{0.5, 1.0}, Case{0.25, 0.65},
                          Case{0.75, 2.0}, Case{0.53, 1.0}}) {
        dial.tapDial(c.value);
        const double reached = dial.slider->value();
        EXPECT_NEAR(reached, c.value, 0.01);
        // The list grows over the whole loop, so the wait looks for a new entry; checking only
        // that it is not empty would pass at once from the second case on.
        const size_t before = starts->size();
        ASSERT_TRUE(test::holdUntil(dial.container->applyButton(), QPointF(48, 48),
                                    [&] { return starts->size() > before; }));
        // The exact check uses the value the slider really reached, with the band mapped to 0.5 by
        // hand. The check after it compares with the nominal factor and needs more room.
        EXPECT_NEAR(starts->back(),
                    SpeedControlsViewModelImpl::speedFactor(
                        reached >= 0.45 && reached <= 0.55 ? 0.5 : reached),
                    1e-9);
        // A value error of 0.01 on the steeper slope of 4 shifts the factor by 0.04, which 0.045
        // just covers. For 0.53 the result must still be 1.0, as the slope alone would give 1.12.
        EXPECT_NEAR(starts->back(), c.factor, 0.045) << c.value;
        // Angles grow clockwise from 3 o'clock, so the top is at 270° and subtracting it measures
        // from there. Value 0.25 lies at 215°, which becomes -55°.
        const double expectedAngle = (reached >= 0.45 && reached <= 0.55)
                                         ? 0.0
                                         : dial.slider->thumbAngle() - 3 * std::numbers::pi / 2;
        EXPECT_NEAR(dial.model->radianAngle().value(), expectedAngle, 1e-9);
    }
    // The far ends (a press past them holds the thumb there): 110° either side of the top.
    dial.tapDial(1.05);
    // 1.05 would lie at 391° on the track, but the thumb stops at the end, 380°, and 380 - 270 =
    // 110. On the other side 149° is held at 160°, giving -110.
    EXPECT_NEAR(dial.model->radianAngle().value(), 110 * std::numbers::pi / 180, 1e-9);
    dial.tapDial(-0.05);
    EXPECT_NEAR(dial.model->radianAngle().value(), -110 * std::numbers::pi / 180, 1e-9);
}

TEST(SpeedDialView, ADragThroughOneDetentPlaysOneTick) {
    Dial dial;
    const double side = dial.slider->width();
    test::press(dial.slider, test::dialPoint(side, 0.30));
    // Steps of a hundredth imitate a slow drag from 0.30, outside the windows, to 0.38. The later
    // points stay close enough to the detent that it does not arm again.
    for (int i = 0; i <= 8; ++i)
        test::move(dial.slider, test::dialPoint(side, 0.30 + 0.01 * i));
    test::release(dial.slider, test::dialPoint(side, 0.38));
    EXPECT_EQ(dial.haptics->taps.load(), 1);
}

TEST(SpeedDialView, WheelAndArrowKeysStepTheSliderAndReportIt) {
    Dial dial;
    const double before = dial.slider->value();
    test::keyClick(dial.slider, Qt::Key_Right);
    EXPECT_NEAR(dial.slider->value(), before + 0.01, 1e-9);
    EXPECT_NEAR(dial.model->currentSliderValue(), before + 0.01, 1e-9);
    test::keyClick(dial.slider, Qt::Key_Left);
    EXPECT_NEAR(dial.model->currentSliderValue(), before, 1e-9);
    // An angle delta of 240 is two notches of 120, and each moves the slider by 0.01, so the value
    // ends 0.02 above the start. Three presses of Left then leave it 0.01 below.
    QWheelEvent wheel(QPointF(10, 10), dial.slider->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, 240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(dial.slider, &wheel);
    EXPECT_NEAR(dial.model->currentSliderValue(), before + 0.02, 1e-9);
    test::keyClick(dial.slider, Qt::Key_Left);
    test::keyClick(dial.slider, Qt::Key_Left);
    test::keyClick(dial.slider, Qt::Key_Left);
    EXPECT_NEAR(dial.model->currentSliderValue(), before - 0.01, 1e-9);
}

TEST(ApplySpeedButton, AShortPressDoesNothingAndAHoldReleasedOutsideFinishes) {
    Dial dial;
    auto* button = dial.container->applyButton();
    int starts = 0, ends = 0;
    dial.hub->startSpeedApplying.bind(dial.lifetime, true, {kNew},
                                      [&](const auto& v, auto) { starts += v ? 1 : 0; });
    dial.hub->endSpeedApplying.bind(dial.lifetime, true, {kNew},
                                    [&](const auto& v, auto) { ends += v ? 1 : 0; });
    test::holdMouse(button, QPointF(40, 40), 20);
    // The extra wait gives a hold timer left running after the early release time to fire and be
    // counted.
    test::spinFor(200);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(ends, 0);

    auto* arc = dial.container->arcLayer();
    test::press(button, QPointF(40, 40));
    ASSERT_TRUE(test::waitUntil([&] { return starts == 1; }));
    EXPECT_TRUE(button->showsBigImage());
    // The big image is expected as soon as the stroke starts, while the gradient's opacity is
    // polled because it may take some time to arrive at 0.4.
    EXPECT_TRUE(test::waitUntil([&] { return std::abs(arc->gradientOpacity() - 0.4) < 1e-6; }));
    // Let go far outside the button: the stroke still ends.
    test::release(button, QPointF(400, -200));
    // The end is checked without running the event loop, so finishing has to happen inside the
    // release event, wherever the pointer is.
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(button->showsBigImage());
    EXPECT_TRUE(test::waitUntil([&] { return std::abs(arc->gradientOpacity() - 1.0) < 1e-6; }));
}

TEST(ApplySpeedButton, APressThatMovesBeforeTheHoldIsRecognisedDoesNothing) {
    Dial dial;
    auto* button = dial.container->applyButton();
    int starts = 0;
    dial.hub->startSpeedApplying.bind(dial.lifetime, true, {kNew},
                                      [&](const auto&, auto) { ++starts; });
    test::press(button, QPointF(40, 40));
    // A move of 20 pixels comes before the hold is recognised and must cancel it. The button then
    // stays down for 250 ms, so a hold that was still pending would show up as a start.
    test::move(button, QPointF(60, 40));
    test::spinFor(250);
    test::release(button, QPointF(60, 40));
    EXPECT_EQ(starts, 0);
}

TEST(ApplySpeedButton, HidingTheDialInTheMiddleOfAHoldClosesTheStroke) {
    Dial dial;
    auto* button = dial.container->applyButton();
    int ends = 0;
    dial.hub->endSpeedApplying.bind(dial.lifetime, true, {kNew},
                                    [&](const auto&, auto) { ++ends; });
    test::press(button, QPointF(40, 40));
    ASSERT_TRUE(test::waitUntil([&] { return button->isApplying(); }));
    dial.view->hide();
    // Hiding ends the stroke by itself, before the button is let go. Without that the hub would
    // see a start with no end.
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(button->isApplying());
    test::release(button, QPointF(40, 40));
    EXPECT_EQ(ends, 1);  // the late release adds nothing
}

// At rest the band shows where the slider stands, and a hold applies that speed.
TEST(SpeedDialView, LosingTheVideoReturnsTheDialToRestAndAHoldAppliesWhatItShows) {
    test::Session session;
    auto model = std::make_shared<SpeedControlsViewModelImpl>(session.session->redactorMediator,
                                                              std::make_shared<CountingHaptics>());
    SpeedControlsView view(model);
    view.resize(390, 390);
    view.show();
    session.load(1.0);
    auto* slider = view.layersContainer()->sliderLayer()->slider();
    const QPoint right = test::dialPoint(slider->width(), 0.95);
    test::press(slider, right);
    test::release(slider, right);
    ASSERT_GT(model->radianAngle().value(), 1.0);
    auto* arc = view.layersContainer()->arcLayer();
    EXPECT_NEAR(arc->viewOpacity(), 1.0, 1e-9);
    session.hub().videoAsset = nullptr;
    EXPECT_NEAR(slider->value(), 0.35, 1e-9);
    const double shown = slider->thumbAngle() - view.layersContainer()->sliderLayer()->startAngle();
    EXPECT_NEAR(model->radianAngle().value(), shown, 1e-9);
    EXPECT_LT(shown, 0);  // left of the top: slower than 1x
    EXPECT_NEAR(arc->viewOpacity(), 0.4, 1e-9);
    EXPECT_NEAR(view.layersContainer()->applyButton()->opacity(), 0.4, 1e-9);
    std::optional<double> start;
    Lifetime lifetime;
    session.hub().startSpeedApplying.bind(lifetime, true, {kNew},
                                          [&](const auto& v, auto) { start = v; });
    model->beginSpeedApplying();
    EXPECT_NEAR(start.value_or(-1), SpeedControlsViewModelImpl::speedFactor(0.35), 1e-9);
    model->finishSpeedApplying();
    // The same on a fresh dial that has never had a video.
    auto fresh = std::make_shared<SpeedControlsViewModelImpl>(session.session->redactorMediator,
                                                              std::make_shared<CountingHaptics>());
    SpeedControlsView freshView(fresh);
    fresh->beginSpeedApplying();
    EXPECT_NEAR(start.value_or(-1), SpeedControlsViewModelImpl::speedFactor(0.35), 1e-9);
    fresh->finishSpeedApplying();
}

// The band is drawn where the model says: collapsed to the top cap in the centre band, grown to
// the thumb with the white dot on its tip otherwise; the grey band is under it all along.
TEST(SpeedDialView, DrawsTheBandToTheThumbWithTheDotOnItsTip) {
    Dial dial;
    auto* container = dial.container;
    // Each call grabs the container afresh, so it sees the current state. The image is in device
    // pixels, so the point is scaled: at ratio 2, (100, 50) is read at (200, 100).
    auto colourAt = [&](QPointF p) {
        QImage image = container->grab().toImage();
        const double ratio = image.devicePixelRatio();
        return image.pixelColor((p * ratio).toPoint());
    };
    const double side = container->width();
    // 0.97 is 0.03 * 220 = 6.6° short of the track's end, so the sample lies on the band beside
    // the dot and not under its centre. The same point is read before and after the tap.
    const QPointF rightEnd = test::dialPoint(side, 0.97);
    const QColor grey = colourAt(rightEnd);
    EXPECT_NEAR(grey.red(), 242, 3);
    EXPECT_NEAR(grey.blue(), 246, 3);

    dial.tapDial(1.0);
    test::spinFor(20);
    const QPointF tip = dial.model->whiteCircleCenter().value();
    EXPECT_GT(tip.x(), side * 0.8);  // just below 3 o'clock
    // The gradient's pink end, at 40 % over the grey band while there is no video.
    const QColor band = colourAt(rightEnd);
    EXPECT_GT(band.red() - band.green(), 25);
    EXPECT_GT(band.blue(), band.green());
    const QColor dot = colourAt(tip);
    EXPECT_GT(dot.green(), 240);  // white
}

}  // namespace
}  // namespace vantro

namespace vantro {
namespace {

// A figure under the button says the speed while the dial is dragged and while a hold applies
// it, so 1.8× can be told from 2×; it goes a moment after.
TEST(SpeedDialView, TheReadoutShowsTheSpeedWhileDraggingAndApplying) {
    test::Session session;
    auto model = std::make_shared<SpeedControlsViewModelImpl>(session.session->redactorMediator,
                                                              std::make_shared<CountingHaptics>());
    SpeedControlsView view(model);
    view.resize(390, 390);
    view.show();
    session.load(1.0);
    auto* readout = view.layersContainer()->readout();
    auto* slider = view.layersContainer()->sliderLayer()->slider();
    EXPECT_FALSE(readout->isVisible()) << "nothing to say at rest";
    struct Case {
        double at;
    };
    for (const Case& c : {Case{0.1}, Case{0.8}, Case{0.97}}) {
        const QPoint point = test::dialPoint(slider->width(), c.at);
        test::press(slider, point);
        test::move(slider, point);
        EXPECT_TRUE(readout->isVisible()) << c.at;
        EXPECT_EQ(readout->text(),
                  SpeedReadout::format(SpeedControlsViewModelImpl::speedFactor(slider->value())))
            << c.at;
        test::release(slider, point);
    }
    EXPECT_EQ(SpeedReadout::format(0.45), QString::fromUtf8("0.45\u00d7"));
    // While the button is held the figure stays; after the release it goes.
    model->beginSpeedApplying();
    const QString applying = readout->text();
    EXPECT_EQ(applying, SpeedReadout::format(*session.hub().startSpeedApplying.value()));
    test::spinFor(SpeedReadout::kLingerMs + 200);
    EXPECT_TRUE(readout->isVisible());
    model->finishSpeedApplying();
    EXPECT_TRUE(test::waitUntil([&] { return !readout->isVisible(); }, 5000));
}

}  // namespace
}  // namespace vantro
