#include <gtest/gtest.h>

#include <memory>

#include "Core/RedactorMediator.h"
#include "Flows/RedactorScreen/Views/AddVideo/AddVideoViewModel.h"
#include "Music/MemoryUserDefaults.h"

namespace vantro {
namespace {

// Defaults that count the writes of booleans.
class CountingDefaults final : public UserDefaults {
  public:
    bool boolForKey(const std::string& key) const override { return memory.boolForKey(key); }
    void setBool(const std::string& key, bool value) override {
        ++boolWrites;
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
    int boolWrites = 0;
};

// The first edited video is remembered once, in the defaults a later launch reads; without
// defaults nothing is remembered and nothing fails.
TEST(AddVideoViewModel, TheFirstEditedVideoIsWrittenDownOnce) {
    auto hub = std::make_shared<RedactorMediator>();
    auto defaults = std::make_shared<CountingDefaults>();
    AddVideoViewModel model(hub, Configuration{}, defaults);
    EXPECT_FALSE(model.wasRedactedFirstVideo());
    model.setWasRedactedFirstVideo();
    model.setWasRedactedFirstVideo();
    EXPECT_TRUE(model.wasRedactedFirstVideo());
    EXPECT_TRUE(defaults->memory.boolForKey(AddVideoViewModel::kWasRedactedFirstVideoKey));
    EXPECT_EQ(defaults->boolWrites, 1);
    EXPECT_TRUE(AddVideoViewModel(hub, Configuration{}, defaults).wasRedactedFirstVideo());

    AddVideoViewModel without(hub, Configuration{}, nullptr);
    without.setWasRedactedFirstVideo();
    EXPECT_FALSE(without.wasRedactedFirstVideo());
}

}  // namespace
}  // namespace vantro
