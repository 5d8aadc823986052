#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "Core/MainQueue.h"
#include "Core/ManualMainQueue.h"
#include "Core/RedactorMediator.h"
#include "Engine/MediaManager.h"
#include "Flows/RedactorScreen/Views/NavBar/NavBarViewModel.h"
#include "Media/Asset.h"

namespace vantro {
namespace {

// A library whose permission is asked of the test: the answer comes when the test gives it.
class ScriptedMediaManager final : public MediaManager {
  public:
    void saveVideo(const std::string&, Completion, Refused) override {}
    void openSettings() override { ++settingsOpened; }
    PhotoLibraryAuthorizationStatus authorizationStatus() const override { return status; }
    void requestAuthorization(PhotoLibrary::AuthorizationHandler handler) override {
        ++requests;
        pending = std::move(handler);
    }
    PhotoLibraryAuthorizationStatus status = PhotoLibraryAuthorizationStatus::notDetermined;
    PhotoLibrary::AuthorizationHandler pending;
    int settingsOpened = 0, requests = 0;
};

// Save: with permission the save starts at once; without, it is asked and the answer, taken on
// the main queue, starts the save or opens the settings; nothing starts twice or without a video.
TEST(NavBarViewModel, SaveAsksForPermissionThenStartsTheSaveOnce) {
    using Status = PhotoLibraryAuthorizationStatus;
    struct Case {
        const char* name;
        Status status;                 // before the press
        std::optional<Status> answer;  // the request's answer, when one is asked
        bool withVideo;
        std::optional<bool> savedBefore;
        std::optional<bool> savedAfter;
        int requests, settingsOpened;
    } cases[] = {
        {"allowed", Status::authorized, std::nullopt, true, std::nullopt, false, 0, 0},
        {"asked and allowed", Status::notDetermined, Status::authorized, true, std::nullopt, false,
         1, 0},
        {"asked and refused", Status::notDetermined, Status::denied, true, std::nullopt,
         std::nullopt, 1, 1},
        {"no video", Status::authorized, std::nullopt, false, std::nullopt, std::nullopt, 0, 0},
        {"already saving", Status::authorized, std::nullopt, true, false, false, 0, 0},
        {"already saved", Status::authorized, std::nullopt, true, true, true, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto queue = std::make_shared<ManualMainQueue>();
        setMainQueue(queue);
        auto hub = std::make_shared<RedactorMediator>();
        auto media = std::make_shared<ScriptedMediaManager>();
        media->status = k.status;
        if (k.withVideo)
            hub->videoAsset = Asset::assetWithURL("/nonexistent/clip.mp4");
        hub->isSaved = k.savedBefore;
        NavBarViewModel model(hub, media);
        model.startSaving();
        if (k.answer) {
            ASSERT_TRUE(media->pending);
            std::thread([&] { media->pending(*k.answer); }).join();
            EXPECT_EQ(hub->isSaved.value(), k.savedBefore);  // not on the answering thread
            queue->runPending();
        }
        EXPECT_EQ(hub->isSaved.value(), k.savedAfter);
        EXPECT_EQ(media->requests, k.requests);
        EXPECT_EQ(media->settingsOpened, k.settingsOpened);
        setMainQueue(nullptr);
    }
}

// An answer that arrives after the bar is gone changes nothing.
TEST(NavBarViewModel, AnAnswerAfterTheBarIsGoneIsDropped) {
    auto queue = std::make_shared<ManualMainQueue>();
    setMainQueue(queue);
    auto hub = std::make_shared<RedactorMediator>();
    hub->videoAsset = Asset::assetWithURL("/nonexistent/clip.mp4");
    auto media = std::make_shared<ScriptedMediaManager>();
    {
        NavBarViewModel model(hub, media);
        model.startSaving();
    }
    ASSERT_TRUE(media->pending);
    media->pending(PhotoLibraryAuthorizationStatus::authorized);
    queue->runPending();
    EXPECT_EQ(hub->isSaved.value(), std::nullopt);
    setMainQueue(nullptr);
}

// Back: while editing it stops the preview and opens the library for another video; from the save
// screen it returns to editing with the progress reset.
TEST(NavBarViewModel, BackOpensTheLibraryWhileEditingAndLeavesTheSaveScreen) {
    auto hub = std::make_shared<RedactorMediator>();
    NavBarViewModel model(hub, nullptr);
    hub->isPlaying = true;
    model.goBack();
    EXPECT_FALSE(hub->isPlaying.value());
    EXPECT_TRUE(hub->isNeedToOpenRhotoLibrary.value());

    hub->isNeedToOpenRhotoLibrary = false;
    hub->isSaved = true;
    hub->savingProgress = 1.0;
    model.goBack();
    EXPECT_EQ(hub->isSaved.value(), std::nullopt);
    EXPECT_EQ(hub->savingProgress.value(), 0.0);
    EXPECT_FALSE(hub->isNeedToOpenRhotoLibrary.value());
}

}  // namespace
}  // namespace vantro
