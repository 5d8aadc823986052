/*
 * Runs the start-up sequence against a local HTTP server: the splash stays while the remote config
 * is fetched, then the editor and the onboarding pager are put over it hidden and revealed
 * together. Launch supplies the steps that make and present the screens and records what
 * OnboardingLaunch does with them. The expectations are shared in expectRevealedAfterTheFetch(),
 * so good, failing and stalled fetches must end in the same picture.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include "App/Onboarding/OnboardingTestSupport.h"
#include "App/OnboardingLaunch.h"
#include "Core/MainQueue.h"
#include "Flows/Onboarding/PaggingViewController.h"
#include "Flows/Onboarding/PaggingViewControllerModelImpl.h"
#include "Music/LoopbackHttpServer.h"
#include "Music/MemoryUserDefaults.h"

namespace vantro {
namespace {

using test::waitUntil;

// A window with the white splash as its root; screens are presented over it as children that
// cover it, their completion running on the next turn of the event loop.
struct Launch {
    // Declared first, since members are initialised in order and the QWidget below needs an
    // application.
    QApplication& app = test::qtTestApp();
    QWidget window;
    QWidget* splash = new QWidget(&window);
    QPointer<QWidget> editor;
    QPointer<PaggingViewController> pager;
    int editorsMade = 0;
    std::vector<QWidget*> presented;
    QElapsedTimer sincePagerOnScreen;
    std::shared_ptr<RemoteConfigService> service;

    explicit Launch(const std::string& address)
        : service(RemoteConfigService::make(RemoteConfig::make(address))) {
        window.resize(390, 844);
        splash->setGeometry(window.rect());
        window.show();
        OnboardingLaunch::Steps steps;
        steps.makeRedactorScreen = [this] {
            ++editorsMade;
            editor = new QWidget;
            return editor.data();
        };
        steps.makeOnboarding = [this] {
            pager = new PaggingViewController(std::make_shared<PaggingViewControllerModelImpl>(
                std::make_shared<MemoryUserDefaults>()));
            return pager.data();
        };
        steps.present = [this](QWidget* screen, std::function<void()> completion) {
            // setParent() hides a widget, so the state OnboardingLaunch left is read before it and
            // restored after; the reveal checks would otherwise see this helper's doing.
            const bool hidden = screen->isHidden();
            screen->setParent(&window);
            screen->setGeometry(window.rect());
            screen->setHidden(hidden);
            screen->raise();
            presented.push_back(screen);
            // The window is the timer's context, so nothing fires once it is destroyed. The
            // stopwatch starts before the completion runs, which keeps the launch's own delay
            // inside the measured time.
            QTimer::singleShot(0, &window, [this, screen, completion] {
                if (screen == pager.data())
                    sincePagerOnScreen.start();
                if (completion)
                    completion();
            });
        };
        OnboardingLaunch::start(*service, std::move(steps));
    }
};

void expectRevealedAfterTheFetch(Launch& launch) {
    ASSERT_TRUE(waitUntil([&] { return launch.editorsMade == 1; }, 10000));
    ASSERT_TRUE(launch.editor && launch.pager);
    EXPECT_TRUE(launch.editor->isHidden()) << "the white splash shows until the reveal";
    EXPECT_TRUE(launch.pager->isHidden());
    ASSERT_EQ(launch.presented.size(), 2u);
    EXPECT_EQ(launch.presented[0], launch.editor.data()) << "the editor over the splash";
    EXPECT_EQ(launch.presented[1], launch.pager.data()) << "the pager over the editor";
    ASSERT_TRUE(waitUntil([&] { return launch.pager->isVisible() && launch.editor->isVisible(); }));
    // The bound is 190 rather than 200 to allow for a timer that fires slightly early; the upper
    // one leaves room for a slow machine.
    EXPECT_GE(launch.sincePagerOnScreen.elapsed(), 190) << "revealed 0.2 s after the pager is on";
    EXPECT_LT(launch.sincePagerOnScreen.elapsed(), 2000);
    // Qt stacks siblings in child order, so a later index means on top.
    const QObjectList& children = launch.window.children();
    EXPECT_GT(children.indexOf(launch.pager.data()), children.indexOf(launch.editor.data()))
        << "the pager covers the editor";
}

TEST(OnboardingLaunch, AnAnsweringServerIsWaitedForThenPagerAndEditorAreRevealed) {
    testing::LoopbackHttpServer server;
    server.route("/config", {200, "{\"a\": 1}"});
    testing::ConsoleCapture console;
    Launch launch(server.baseUrl() + "/config");
    EXPECT_EQ(launch.editorsMade, 0) << "nothing but the splash while the fetch is pending";
    expectRevealedAfterTheFetch(launch);
    EXPECT_TRUE(console.contains("Config fetched!"));
}

TEST(OnboardingLaunch, AFailingOrMissingServerGoesOnTheSameWay) {
    testing::LoopbackHttpServer server;
    server.route("/config", {503, "busy"});
    for (const std::string& address : {server.baseUrl() + "/config", std::string()}) {
        // Made anew in each pass, so the message has to come from this launch.
        testing::ConsoleCapture console;
        Launch launch(address);
        expectRevealedAfterTheFetch(launch);
        EXPECT_TRUE(console.contains("Config not fetched")) << address;
    }
}

TEST(OnboardingLaunch, AStallingServerKeepsTheSplashUntilTheFetchGivesUp) {
    testing::LoopbackHttpServer server;
    server.route("/config",
                 {200, std::string(3000, ' '), testing::LoopbackHttpServer::Mode::stall});
    Launch launch(server.baseUrl() + "/config");
    // Well inside the five-second limit of the fetch; the remaining 2.5 s or so fit into the
    // helper's ten-second wait.
    test::spinFor(2500);
    EXPECT_EQ(launch.editorsMade, 0) << "still waiting";
    EXPECT_TRUE(launch.presented.empty());
    expectRevealedAfterTheFetch(launch);
}

}  // namespace
}  // namespace vantro
