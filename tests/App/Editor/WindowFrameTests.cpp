#include <gtest/gtest.h>

#include <QApplication>

#include <cmath>

#include "App/PhoneWindow.h"
#include "App/UserFlowCoordinator.h"
#include "App/WindowFrame.h"
#include "Flows/RedactorScreen/Controller/RedactorScreen.h"
#include "Flows/RedactorScreen/Views/BottomControls/BottomControlsView.h"
#include "Flows/RedactorScreen/Views/BottomControls/UndoButton.h"
#include "Flows/RedactorScreen/Views/CustomTabBar/CustomTabBar.h"
#include "Flows/RedactorScreen/Views/CustomTabBar/TabBarControls/CommonTabBarControl.h"
#include "Flows/RedactorScreen/Views/NavBar/NavBarView.h"
#include "Music/MemoryUserDefaults.h"
#include "support/QtTestApp.h"

namespace vantro {
namespace {

// The first size of the window: the phone's size at the scale asked for, made smaller to fit
// the desktop's free area with the window manager's decorations.
TEST(WindowFrame, OpensAtASizeThatFitsTheDesktop) {
    struct Case {
        QSizeF points;
        double preferred;
        QSize available, decoration, expected;
    };
    const Case cases[] = {
        {{390, 844}, 1.0, {1366, 768}, {}, {354, 768}},         // scaled down to the height
        {{390, 844}, 1.0, {1366, 768}, {0, 30}, {341, 738}},    // and the title bar
        {{390, 844}, 1.0, {1600, 1200}, {}, {390, 844}},        // fits as it is
        {{390, 844}, 1.5, {1600, 1200}, {}, {554, 1200}},       // a larger scale, capped
        {{390, 844}, 1.5, {2560, 1440}, {0, 40}, {585, 1266}},  // the whole larger scale
        {{320, 568}, 1.0, {1024, 600}, {}, {320, 568}},
        {{428, 926}, 2.0, {}, {}, {856, 1852}},         // no desktop known: as asked
        {{390, 844}, 1.0, {200, 200}, {}, {117, 253}},  // never below the smallest scale
    };
    for (const Case& c : cases) {
        const QSize size =
            WindowFrame::fittingSize(c.points, c.preferred, c.available, c.decoration);
        EXPECT_EQ(size, c.expected) << c.available.width() << "x" << c.available.height();
    }
}

// Whatever shape the window is given, the screen is drawn whole inside it, centred, at one
// scale for both directions, and every control keeps its place in the screen's proportions.
TEST(WindowFrame, ResizingKeepsEveryControlInsideAndProportional) {
    test::qtTestApp();
    auto defaults = std::make_shared<MemoryUserDefaults>();
    defaults->setBool(UserFlowCoordinator::kWasShowedOnboardingKey, true);
    PhoneWindow window;
    WindowFrame* frame = window.placeInFrame();
    ASSERT_NE(frame, nullptr);
    UserFlowCoordinator coordinator(&window, defaults);
    coordinator.start();
    RedactorScreen* editor = coordinator.editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return editor->isVisible(); }));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(window.size(), QSize(390, 844));  // the screen keeps its points

    QList<QWidget*> controls;
    for (auto* tab : editor->bottomControlsView()->tabBarView()->controls())
        controls.push_back(tab);
    controls.push_back(editor->bottomControlsView()->undoButton());
    controls.push_back(editor->navBarView());

    const QSize sizes[] = {{354, 768},  {390, 844}, {1366, 768},
                           {800, 1600}, {300, 300}, {1920, 1080}};
    for (const QSize& size : sizes) {
        frame->resize(size);
        QApplication::processEvents();
        const double scale = std::min(size.width() / 390.0, size.height() / 844.0);
        EXPECT_NEAR(frame->contentScale(), scale, 1e-9) << size.width() << "x" << size.height();
        const QRectF content = frame->contentRect();
        const QRectF inside = QRectF(frame->rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
        EXPECT_TRUE(inside.contains(content)) << size.width() << "x" << size.height();
        EXPECT_NEAR(content.width() / content.height(), 390.0 / 844.0, 0.005);
        EXPECT_NEAR(content.center().x(), size.width() / 2.0, 1.0);
        EXPECT_NEAR(content.center().y(), size.height() / 2.0, 1.0);
        for (QWidget* control : controls) {
            const QRectF drawn = frame->rectOnFrame(control);
            EXPECT_TRUE(content.adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn))
                << control->metaObject()->className() << " at " << size.width() << "x"
                << size.height();
            const QPointF points(control->mapTo(&window, QPoint(0, 0)));
            EXPECT_NEAR(drawn.left(), content.left() + points.x() * scale, 1.0);
            EXPECT_NEAR(drawn.top(), content.top() + points.y() * scale, 1.0);
            EXPECT_NEAR(drawn.width(), control->width() * scale, 1.0);
            EXPECT_NEAR(drawn.height(), control->height() * scale, 1.0);
        }
    }
    // Full screen and back.
    frame->toggleFullScreen();
    QApplication::processEvents();
    EXPECT_TRUE(frame->isFullScreen());
    frame->toggleFullScreen();
    QApplication::processEvents();
    EXPECT_FALSE(frame->isFullScreen());
}

}  // namespace
}  // namespace vantro
