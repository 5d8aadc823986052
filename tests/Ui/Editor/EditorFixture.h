/*
 * Puts one whole editor screen, with its session, library and preferences, behind a single object
 * that a test creates on its stack. A test changes state through the hub or opens a clip it has
 * generated, then reads the widgets of the screen. The screen size and the console sink are
 * process-wide, so the constructor sets them and the destructor puts them back, which means two
 * fixtures must not be alive at the same time.
 */
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Core/Console.h"
#include "Core/RedactorMediator.h"
#include "Engine/EditingSession.h"
#include "Engine/MediaManagerImpl.h"
#include "Engine/RedactorScreenViewModel.h"
#include "Flows/RedactorScreen/Controller/RedactorScreen.h"
#include "Media/Asset.h"
#include "Music/MemoryUserDefaults.h"
#include "Platform/FolderPhotoLibrary.h"
#include "Platform/MainScreen.h"
#include "support/QtTestApp.h"
#include "support/TestMedia.h"

namespace vantro::test {

// Counts the times the settings page was asked for.
class CountingSettingsOpener final : public SettingsOpener {
  public:
    void openSettings() override { ++opened; }
    int opened = 0;
};

// One editor screen on a real session (real players, a folder library in a temporary folder)
// at a screen of the given height.
struct EditorFixture {
    explicit EditorFixture(double height = 844, double width = 390) {
        qtTestApp();
        // Set before the screen is built, because bars and controls take their measures from this
        // global size.
        MainScreen::setSize(width, height);
        defaults = std::make_shared<MemoryUserDefaults>();
        opener = std::make_shared<CountingSettingsOpener>();
        library = std::make_shared<FolderPhotoLibrary>(dir.file("library"), defaults, nullptr);
        EditingSession::Options options;
        options.mediaManager = std::make_shared<MediaManagerImpl>(library, opener);
        session = std::make_unique<EditingSession>(std::move(options));
        screen = std::make_unique<RedactorScreen>(session->viewModel, defaults);
        screen->resize(static_cast<int>(width), static_cast<int>(height));
        screen->loadViewIfNeeded();
        screen->show();
        // Installed last, so lines written during construction are not recorded. The lock is there
        // because a line may arrive while the test is reading the list.
        setConsoleSink([this](std::string_view line) {
            std::lock_guard lock(consoleMutex);
            console.emplace_back(line);
        });
    }
    ~EditorFixture() {
        // The sink captures this object, so it goes first. The screen was built on the session's
        // view model and is destroyed before it; the short spin then lets work still queued on the
        // event loop run.
        setConsoleSink({});
        screen.reset();
        session.reset();
        spinFor(20);
        MainScreen::setSize(MainScreen::kDefaultWidth, MainScreen::kDefaultHeight);
    }

    RedactorMediator& hub() { return *session->redactorMediator; }
    std::string clip(const std::string& name, int width = 320, int height = 180) {
        vantro::testing::ClipOptions o;
        o.seconds = 1.0;
        o.width = width;
        o.height = height;
        return vantro::testing::makeClip(dir, name, o);
    }
    // Opens PATH through the picker's flow and waits for the session to hold it.
    bool open(const std::string& path) {
        screen->openFile(path);
        // The hub may hold no video or the previous one for a while, so both are ruled out. False
        // means the wait ran out.
        return waitUntil([&] {
            const auto& a = hub().videoAsset.value();
            return a && a->url() == path;
        });
    }
    // Matches a whole line exactly; part of a line does not count.
    bool consoleSaid(const std::string& line) {
        std::lock_guard lock(consoleMutex);
        for (const auto& l : console) {
            if (l == line)
                return true;
        }
        return false;
    }

    // Declared first and so destroyed last: the folder outlasts the library and session that use
    // files in it.
    vantro::testing::TempDir dir;
    std::shared_ptr<MemoryUserDefaults> defaults;
    std::shared_ptr<CountingSettingsOpener> opener;
    std::shared_ptr<FolderPhotoLibrary> library;
    std::unique_ptr<EditingSession> session;
    std::unique_ptr<RedactorScreen> screen;
    std::vector<std::string> console;
    std::mutex consoleMutex;
};

}  // namespace vantro::test
