#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "Core/RedactorMediator.h"
#include "Flows/RedactorScreen/Views/AddVideo/AddVideoViewModel.h"
#include "Music/MemoryUserDefaults.h"

namespace vantro {
namespace {

// Defaults whose boolean writes wait for the test's go, and say how many there were and where.
class HeldDefaults final : public UserDefaults {
  public:
    bool boolForKey(const std::string& key) const override { return memory.boolForKey(key); }
    void setBool(const std::string& key, bool value) override {
        go.wait();
        std::lock_guard lock(mutex);
        ++boolWrites;
        writer = std::this_thread::get_id();
        memory.setBool(key, value);
    }
    std::optional<std::vector<DefaultsValue>> arrayForKey(const std::string& key) const override {
        return memory.arrayForKey(key);
    }
    void setArray(const std::string& key, const std::vector<DefaultsValue>& value) override {
        memory.setArray(key, value);
    }
    void removeKey(const std::string& key) override { memory.removeKey(key); }

    MemoryUserDefaults memory;
    std::promise<void> release;
    std::shared_future<void> go = release.get_future().share();
    std::mutex mutex;
    int boolWrites = 0;
    std::thread::id writer;
};

// The first edited video is remembered once, in the defaults a later launch reads, written off
// the calling thread: the model reads it as set while the write still waits. Without defaults
// nothing is remembered and nothing fails.
TEST(AddVideoViewModel, TheFirstEditedVideoIsWrittenDownOnceOffTheCallersThread) {
    auto hub = std::make_shared<RedactorMediator>();
    auto defaults = std::make_shared<HeldDefaults>();
    {
        AddVideoViewModel model(hub, Configuration{}, defaults);
        EXPECT_FALSE(model.wasRedactedFirstVideo());
        model.setWasRedactedFirstVideo();  // returns with the write held
        model.setWasRedactedFirstVideo();
        EXPECT_TRUE(model.wasRedactedFirstVideo());
        defaults->release.set_value();
    }  // the model's end waits for its write
    {
        std::lock_guard lock(defaults->mutex);
        EXPECT_EQ(defaults->boolWrites, 1);
        EXPECT_NE(defaults->writer, std::this_thread::get_id());
    }
    EXPECT_TRUE(defaults->memory.boolForKey(AddVideoViewModel::kWasRedactedFirstVideoKey));
    AddVideoViewModel later(hub, Configuration{}, defaults);
    EXPECT_TRUE(later.wasRedactedFirstVideo());
    later.setWasRedactedFirstVideo();  // already in the defaults: not written again

    AddVideoViewModel without(hub, Configuration{}, nullptr);
    without.setWasRedactedFirstVideo();
    EXPECT_FALSE(without.wasRedactedFirstVideo());
    std::lock_guard lock(defaults->mutex);
    EXPECT_EQ(defaults->boolWrites, 1);
}

}  // namespace
}  // namespace vantro
