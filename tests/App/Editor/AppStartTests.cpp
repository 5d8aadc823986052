#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <filesystem>

#include "App/AppDelegate.h"
#include "App/AppOptions.h"
#include "App/AppSettings.h"
#include "App/ControllersFactory.h"
#include "App/PhoneWindow.h"
#include "App/SettingsPage.h"
#include "App/SplashViewController.h"
#include "App/UserFlowCoordinator.h"
#include "Core/RedactorMediator.h"
#include "Engine/MediaManagerImpl.h"
#include "Engine/RedactorScreenViewModel.h"
#include "Flows/Common/AppDialog.h"
#include "Flows/MusicList/Controller/MusicListScreen.h"
#include "Flows/RedactorScreen/Controller/RedactorScreen.h"
#include "Flows/RedactorScreen/Views/AddVideo/AddVideoView.h"
#include "Music/MemoryUserDefaults.h"
#include "Platform/FolderPhotoLibrary.h"
#include "Platform/MainScreen.h"
#include "Platform/SettingsUserDefaults.h"
#include "support/QtTestApp.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

TEST(AppOptionsTest, CommandLines) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        double width, height, scale;
        std::string open, tour;
    };
    const Case cases[] = {
        {{}, true, 0, 0, 0, "", ""},
        {{"--screen", "375x667", "--scale", "1.5"}, true, 375, 667, 1.5, "", ""},
        {{"--screen", "428\u00d7926"}, true, 428, 926, 0, "", ""},
        {{"clip.mp4"}, true, 0, 0, 0, "clip.mp4", ""},
        {{"--open", "a.mov"}, true, 0, 0, 0, "a.mov", ""},
        {{"--tour", "out", "--screen", "320x568"}, true, 320, 568, 0, "", "out"},
        // Sides and scales outside what works are brought into range.
        {{"--screen", "60000x844", "--scale", "9"}, true, 2000, 844, 4, "", ""},
        {{"--screen", "100x100000", "--scale", "0.1"}, true, 240, 2000, 0.5, "", ""},
        {{"--screen", "infx844"}, false, 0, 0, 0, "", ""},
        {{"--screen", "390"}, false, 0, 0, 0, "", ""},
        {{"--screen", "0x844"}, false, 0, 0, 0, "", ""},
        {{"--scale", "-1"}, false, 0, 0, 0, "", ""},
        {{"--scale"}, false, 0, 0, 0, "", ""},
        {{"a.mp4", "b.mp4"}, false, 0, 0, 0, "", ""},
        {{"--frobnicate"}, false, 0, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        std::string error;
        auto o = AppOptions::parse(c.args, &error);
        ASSERT_EQ(o.has_value(), c.ok) << (c.args.empty() ? "" : c.args.front()) << " " << error;
        if (!o) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(o->screenWidth.value_or(0), c.width);
        EXPECT_EQ(o->screenHeight.value_or(0), c.height);
        EXPECT_EQ(o->scale.value_or(0), c.scale);
        EXPECT_EQ(o->openFile.value_or(""), c.open);
        EXPECT_EQ(o->tourFolder.value_or(""), c.tour);
    }
}

TEST(UserFlowCoordinatorTest, SplashUnderTheEditorWhichShowsItsAddVideoScreen) {
    test::qtTestApp();
    auto defaults = std::make_shared<MemoryUserDefaults>();
    // With onboarding marked as seen, start() is expected to have an editor ready straight away.
    defaults->setBool(UserFlowCoordinator::kWasShowedOnboardingKey, true);
    PhoneWindow window;
    EXPECT_EQ(window.size(), QSize(390, 844));
    UserFlowCoordinator coordinator(&window, defaults);
    coordinator.start();
    EXPECT_NE(qobject_cast<SplashViewController*>(window.rootViewController()), nullptr);
    RedactorScreen* editor = coordinator.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isViewLoaded());
    auto& hub = *editor->viewModel()->redactorMediator();
    // Read before the wait below: the editor's view is already loaded under the splash, but the
    // flag must not be set until the editor is shown.
    EXPECT_FALSE(hub.haveAllViewsAdded.value());
    ASSERT_TRUE(test::waitUntil([&] { return editor->isVisible(); }));
    EXPECT_TRUE(hub.haveAllViewsAdded.value());
    EXPECT_EQ(editor->geometry(), window.rect());
    EXPECT_TRUE(editor->addVideoView()->isVisible());
    // Asking for the music list presents it over the whole editor.
    EXPECT_EQ(editor->findChild<MusicListScreen*>(), nullptr);
    hub.openChooseMusic = true;
    // Looked up with no wait in between, so the list has to be created while the flag is being
    // set. Only its final geometry is given time.
    auto* list = editor->findChild<MusicListScreen*>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return list->geometry() == editor->rect(); }));
}

TEST(AppWindowTest, ClosingWhileSavingLeavesNoExportAndNothingInTheLibrary) {
    vantro::testing::TempDir dir;
    const std::string exports = dir.file("exports");
    const std::string library = dir.file("library");
    setenv("VANTRO_EXPORT_DIR", exports.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    test::qtTestApp();
    auto defaults = SettingsUserDefaults::standard();
    defaults->setBool(RedactorScreen::kWasShowedHelpViewKey, true);
    defaults->setBool(UserFlowCoordinator::kWasShowedOnboardingKey, true);  // a later launch
    defaults->setArray(FolderPhotoLibrary::kStatusKey, {DefaultsValue(std::string("authorized"))});
    defaults->setArray(FolderPhotoLibrary::kFolderKey, {DefaultsValue(library)});
    vantro::testing::ClipOptions o;
    o.seconds = 6;
    o.width = 640;
    o.height = 360;
    const std::string clip = vantro::testing::makeClip(dir, "long", o);

    AppOptions options;
    options.openFile = clip;
    AppDelegate app(options);
    ASSERT_TRUE(app.didFinishLaunching());
    QPointer<RedactorScreen> editor = app.coordinator()->editor();
    auto hub = editor->viewModel()->redactorMediator();
    ASSERT_TRUE(test::waitUntil([&] { return hub->videoAsset.value() != nullptr; }));
    hub->isSaved = false;
    ASSERT_TRUE(test::waitUntil([&] {
        std::error_code ec;
        return std::filesystem::exists(exports, ec) && !std::filesystem::is_empty(exports, ec);
    })) << "the export did not start";
    // Closing asks first: keeping the save keeps the window and the export.
    auto answer = [&](const QString& text) {
        EXPECT_FALSE(app.window()->close());
        AppDialog* question = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            for (auto* asked : app.window()->findChildren<AppDialog*>("stopSaveQuestion")) {
                if (asked->isVisible())
                    question = asked;
            }
            return question != nullptr;
        }));
        if (!question)
            return;
        EXPECT_FALSE(app.window()->close());
        int shown = 0;
        for (auto* asked : app.window()->findChildren<AppDialog*>("stopSaveQuestion"))
            shown += asked->isVisible() ? 1 : 0;
        EXPECT_EQ(shown, 1) << "asked once";
        EXPECT_LE(question->card()->width(), app.window()->width()) << "inside the window";
        if (text == "Esc") {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(question, &esc);
        }
        for (auto* button : question->buttons()) {
            if (button->text() == text)
                button->click();
        }
    };
    for (const char* keep : {"Keep saving", "Esc"}) {
        SCOPED_TRACE(keep);
        answer(keep);
        test::spinFor(100);
        EXPECT_TRUE(app.window()->isVisible());
        ASSERT_FALSE(editor.isNull());
        EXPECT_TRUE(editor->isSaving());
    }
    answer("Stop and quit");
    EXPECT_TRUE(test::waitUntil([&] { return editor.isNull(); }))
        << "the session outlived the window";
    EXPECT_FALSE(app.window()->isVisible());
    test::spinFor(300);
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::is_empty(exports, ec)) << "a temporary export was left behind";
    EXPECT_TRUE(!std::filesystem::exists(library, ec) || std::filesystem::is_empty(library, ec));
    unsetenv("VANTRO_EXPORT_DIR");
}

TEST(SettingsPageTest, KeepsWhatItShowsAndTheScreenAndScaleReadBack) {
    vantro::testing::TempDir config;  // the music source goes to the settings file
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    test::qtTestApp();
    auto defaults = std::make_shared<MemoryUserDefaults>();
    defaults->setArray(FolderPhotoLibrary::kStatusKey, {DefaultsValue(std::string("denied"))});
    defaults->setArray(FolderPhotoLibrary::kFolderKey, {DefaultsValue(std::string("/videos/x"))});
    AppSettings::setScreenSize(*defaults, 375, 667);
    AppSettings::setWindowScale(*defaults, 1.5);
    SettingsPage page(defaults);
    page.store();
    auto status = defaults->arrayForKey(FolderPhotoLibrary::kStatusKey);
    ASSERT_TRUE(status && !status->empty());
    EXPECT_EQ(std::get<std::string>(status->front()), "denied");
    EXPECT_EQ(FolderPhotoLibrary::folderFromSettings(*defaults), "/videos/x");
    auto size = AppSettings::screenSize(*defaults);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->first, 375);
    EXPECT_EQ(size->second, 667);
    EXPECT_EQ(AppSettings::windowScale(*defaults).value_or(0), 1.5);
    // Values out of range are brought into it; values that make no sense read as absent.
    defaults->setArray(AppSettings::kScreenSizeKey, {DefaultsValue(std::string("60000x844"))});
    defaults->setArray(AppSettings::kWindowScaleKey, {DefaultsValue(40.0)});
    EXPECT_EQ(AppSettings::screenSize(*defaults), std::make_pair(2000.0, 844.0));
    EXPECT_EQ(AppSettings::windowScale(*defaults), 4.0);
    defaults->setArray(AppSettings::kScreenSizeKey, {DefaultsValue(std::string("wide"))});
    defaults->setArray(AppSettings::kWindowScaleKey, {DefaultsValue(-2.0)});
    EXPECT_FALSE(AppSettings::screenSize(*defaults));
    EXPECT_FALSE(AppSettings::windowScale(*defaults));
    EXPECT_EQ(AppSettings::musicSource(), "");
    unsetenv("XDG_CONFIG_HOME");
}

// The page shows the smoothing of slow motion kept in the settings and keeps what it shows; unset
// or unknown reads as motion.
TEST(SettingsPageTest, SmoothSlowMotionIsKeptAndReadBack) {
    vantro::testing::TempDir config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    test::qtTestApp();
    auto defaults = std::make_shared<MemoryUserDefaults>();
    EXPECT_EQ(AppSettings::smoothSlowMotion(*defaults), FrameSmoothing::motion);
    for (FrameSmoothing smoothing :
         {FrameSmoothing::off, FrameSmoothing::blend, FrameSmoothing::motion}) {
        AppSettings::setSmoothSlowMotion(*defaults, smoothing);
        SettingsPage page(defaults);
        defaults->removeKey(AppSettings::kSmoothSlowMotionKey);
        page.store();
        EXPECT_EQ(AppSettings::smoothSlowMotion(*defaults), smoothing);
    }
    defaults->setArray(AppSettings::kSmoothSlowMotionKey, {DefaultsValue(std::string("fancy"))});
    EXPECT_EQ(AppSettings::smoothSlowMotion(*defaults), FrameSmoothing::motion);
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace vantro
