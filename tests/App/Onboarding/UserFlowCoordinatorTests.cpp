/*
 * Drives the launch flow in a real window and checks which screens exist at each moment. On a
 * first launch the splash stays until the config fetch ends, then the editor appears with the
 * onboarding pager above it; once the stored flag is set, a launch goes to the editor and fetches
 * nothing. Tests pass the same in-memory defaults to two launches to stand for a restart, and
 * count the server's hits to see whether a fetch took place.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>

#include "App/Onboarding/OnboardingTestSupport.h"
#include "App/PhoneWindow.h"
#include "App/RemoteConfigService.h"
#include "App/SplashViewController.h"
#include "App/UserFlowCoordinator.h"
#include "Flows/Onboarding/PageControlView.h"
#include "Flows/Onboarding/PaggingViewController.h"
#include "Flows/RedactorScreen/Controller/RedactorScreen.h"
#include "Flows/RedactorScreen/Views/AddVideo/AddVideoView.h"
#include "Music/LoopbackHttpServer.h"
#include "Music/MemoryUserDefaults.h"

namespace vantro {
namespace {

using test::waitUntil;

// One launch of the application's flow in its own window, on the given defaults, fetching from
// the loopback server's address (or none).
struct App {
    // Must stay the first member: members are initialised in order of declaration, and Qt needs
    // its application object before the window, a widget, is made.
    QApplication& app = test::qtTestApp();
    std::shared_ptr<RemoteConfigService> service;
    QPointer<PhoneWindow> window = new PhoneWindow;
    std::unique_ptr<UserFlowCoordinator> coordinator;

    App(std::shared_ptr<UserDefaults> defaults, const std::string& address)
        : service(RemoteConfigService::make(RemoteConfig::make(address))) {
        coordinator = std::make_unique<UserFlowCoordinator>(window, defaults, *service);
        coordinator->start();
    }
    // The window goes first, while the coordinator and the service still exist; the members are
    // then destroyed in reverse order, the coordinator before the service it was given.
    ~App() { delete window.data(); }

    RedactorScreen* editor() const { return window->findChild<RedactorScreen*>(); }
    PaggingViewController* pager() const { return window->findChild<PaggingViewController*>(); }
    bool onlySplash() const {
        return !editor() && !pager() &&
               qobject_cast<SplashViewController*>(window->rootViewController()) != nullptr;
    }
    bool pagerShown() const { return pager() && pager()->isVisible() && editor()->isVisible(); }
    void tap() { pager()->pageControlView()->button()->click(); }
};

TEST(UserFlowCoordinator, FirstLaunchShowsTheSplashUntilTheFetchThenTheOnboardingOverTheEditor) {
    testing::LoopbackHttpServer server;
    server.route("/config", {200, "{}"});
    auto defaults = std::make_shared<MemoryUserDefaults>();
    App launch(defaults, server.baseUrl() + "/config");
    EXPECT_TRUE(launch.onlySplash()) << "white splash while the fetch is pending";
    EXPECT_FALSE(launch.coordinator->editor());
    ASSERT_TRUE(waitUntil([&] { return launch.pagerShown(); }));
    EXPECT_EQ(server.hits("/config"), 1);
    EXPECT_EQ(launch.coordinator->editor(), launch.editor());
    // Qt keeps sibling widgets in stacking order, the topmost last, so a higher index means the
    // pager lies over the editor.
    const QObjectList& order = launch.window->children();
    EXPECT_GT(order.indexOf(launch.pager()), order.indexOf(launch.editor()));

    for (int i = 0; i < 3; ++i) {
        // A tap counts only once the pager is enabled again. The first two taps move the page
        // index from 0 to 2, and the third ends the onboarding.
        ASSERT_TRUE(waitUntil([&] { return launch.pager() && launch.pager()->isEnabled(); }));
        launch.tap();
    }
    // Read before the wait below: the flag has to be stored by the last tap, not by the end of the
    // dismissal.
    EXPECT_TRUE(defaults->boolForKey("wasShowedOnboardingKey"));
    ASSERT_TRUE(waitUntil([&] { return !launch.pager(); }, 3000)) << "the pager is dismissed";
    EXPECT_TRUE(launch.editor()->isVisible());
    ASSERT_TRUE(launch.editor()->addVideoView());
    EXPECT_TRUE(launch.editor()->addVideoView()->isVisible()) << "the editor's add-video screen";
}

TEST(UserFlowCoordinator, WithoutARemoteAddressTheFirstLaunchGoesOnAtOnce) {
    testing::ConsoleCapture console;
    App launch(std::make_shared<MemoryUserDefaults>(), "");
    ASSERT_TRUE(waitUntil([&] { return launch.pagerShown(); }, 2000));
    EXPECT_TRUE(console.contains("Config not fetched"));
}

TEST(UserFlowCoordinator, ALaterLaunchOpensTheEditorWithoutFetching) {
    testing::LoopbackHttpServer server;
    server.route("/config", {200, "{}"});
    auto defaults = std::make_shared<MemoryUserDefaults>();
    defaults->setBool("wasShowedOnboardingKey", true);
    App launch(defaults, server.baseUrl() + "/config");
    ASSERT_TRUE(launch.coordinator->editor()) << "the editor is made at once";
    ASSERT_TRUE(waitUntil([&] { return launch.editor()->isVisible(); }));
    // Nothing signals that a pager or a fetch did not come, so the event loop runs a little longer
    // to let a stray one show up.
    test::spinFor(300);
    EXPECT_FALSE(launch.pager());
    EXPECT_EQ(server.hits("/config"), 0);
}

TEST(UserFlowCoordinator, QuittingDuringTheOnboardingShowsItAgainNextTime) {
    testing::LoopbackHttpServer server;
    server.route("/config", {200, "{}"});
    auto defaults = std::make_shared<MemoryUserDefaults>();
    {
        // Leaving this scope deletes the window on the last page, one tap short of storing the
        // flag.
        App first(defaults, server.baseUrl() + "/config");
        ASSERT_TRUE(waitUntil([&] { return first.pagerShown(); }));
        first.tap();
        first.tap();
        EXPECT_EQ(first.pager()->viewModel().pageIndex().value(), 2);
    }
    EXPECT_FALSE(defaults->boolForKey("wasShowedOnboardingKey"));
    App second(defaults, server.baseUrl() + "/config");
    EXPECT_TRUE(second.onlySplash());
    ASSERT_TRUE(waitUntil([&] { return second.pagerShown(); }));
    EXPECT_EQ(second.pager()->viewModel().pageIndex().value(), 0);
    EXPECT_EQ(server.hits("/config"), 2);
}

TEST(UserFlowCoordinator, TheWindowClosingBeforeTheFetchAnswersBuildsNothing) {
    testing::LoopbackHttpServer server;
    server.route("/config",
                 {200, std::string(2000, ' '), testing::LoopbackHttpServer::Mode::stall});
    auto service = RemoteConfigService::make(RemoteConfig::make(server.baseUrl() + "/config"));
    QApplication& app = test::qtTestApp();
    (void)app;
    QPointer<PhoneWindow> window = new PhoneWindow;
    bool made = false;
    {
        // The inner scope destroys the coordinator before the window, while the service lives on
        // with its fetch unanswered. The callback holds a reference to made, which therefore sits
        // outside the scope.
        UserFlowCoordinator coordinator(window, std::make_shared<MemoryUserDefaults>(), *service);
        coordinator.setEditorReady([&](RedactorScreen*) { made = true; });
        coordinator.start();
    }
    delete window.data();
    // Keeps the event loop turning for 5.5 s, so that anything still queued or timed by the fetch
    // would run and be seen.
    test::spinFor(5500);
    EXPECT_FALSE(made);
    for (QWidget* widget : QApplication::allWidgets()) {
        EXPECT_FALSE(qobject_cast<RedactorScreen*>(widget)) << "no editor without its window";
        EXPECT_FALSE(qobject_cast<PaggingViewController*>(widget));
    }
}

}  // namespace
}  // namespace vantro
