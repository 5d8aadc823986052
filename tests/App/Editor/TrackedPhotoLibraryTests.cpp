#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "App/TrackedPhotoLibrary.h"
#include "Core/MainQueue.h"
#include "Core/ManualMainQueue.h"

namespace vantro {
namespace {

// A library whose copies end, on a thread of their own, only when the test says so.
class HeldLibrary final : public PhotoLibrary {
  public:
    PhotoLibraryAuthorizationStatus authorizationStatusForAddOnly() const override {
        return PhotoLibraryAuthorizationStatus::authorized;
    }
    void requestAuthorizationForAddOnly(AuthorizationHandler handler) override {
        handler(PhotoLibraryAuthorizationStatus::authorized);
    }
    void addVideo(const std::string&, AddCompletion completion) override {
        held.push_back(std::move(completion));
    }
    void finish(size_t copy) {
        std::thread([c = held[copy]] { c(true, {}, {}); }).join();
    }
    std::vector<AddCompletion> held;
};

// Closing waits for the copies without blocking: the wait is a completion posted to the main
// queue when the last copy ends, and a copy begun meanwhile keeps it waiting.
TEST(TrackedPhotoLibrary, ACloseWaitsForTheLastCopyThroughTheMainQueue) {
    auto queue = std::make_shared<ManualMainQueue>();
    setMainQueue(queue);
    auto held = std::make_shared<HeldLibrary>();
    TrackedPhotoLibrary library(held);
    int ended = 0;
    library.whenCopiesEnd([&] { ++ended; });
    EXPECT_EQ(ended, 1);  // nothing running: at once

    library.addVideo("a.mov", {});
    library.addVideo("b.mov", {});
    EXPECT_EQ(library.copiesRunning(), 2);
    library.whenCopiesEnd([&] { ++ended; });
    held->finish(0);
    queue->runPending();
    EXPECT_EQ(ended, 1);
    held->finish(1);
    EXPECT_EQ(ended, 1);            // not on the copy's thread
    library.addVideo("c.mov", {});  // begun before the end was delivered
    queue->runPending();
    EXPECT_EQ(ended, 1);
    held->finish(2);
    queue->runPending();
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(library.copiesRunning(), 0);
    setMainQueue(nullptr);
}

}  // namespace
}  // namespace vantro
