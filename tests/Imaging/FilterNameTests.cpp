#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Console.h"
#include "Imaging/Filter.h"
#include "Imaging/FilterName.h"

namespace vantro {
namespace {

// Collects the console for one test and gives stderr back afterwards.
class FilterNameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setConsoleSink([this](std::string_view line) { console.emplace_back(line); });
    }
    void TearDown() override { setConsoleSink({}); }
    std::vector<std::string> console;
};

// The texts themselves are pinned by the filter tests, which make every filter by its own name.
TEST_F(FilterNameTest, EveryNameMakesTheFilterThatCallsItselfSo) {
    for (const auto& [id, own] : imaging::kFilterNames) {
        SCOPED_TRACE(std::string(own));
        EXPECT_EQ(filterName(id), own);
        EXPECT_EQ(filterNamed(own), id);
        auto byId = Filter::make(id);
        ASSERT_TRUE(byId);
        EXPECT_EQ(byId->name(), own);
        auto byText = Filter::make(std::string(own));
        ASSERT_TRUE(byText);
        EXPECT_EQ(byText->name(), own);
    }
    EXPECT_TRUE(console.empty());
}

TEST_F(FilterNameTest, AnUnknownNameIsSaidOnTheConsole) {
    const char* misspelt[] = {"CIFoo", "CIScreenBlendmode", "CIVignette ", ""};
    for (const char* name : misspelt) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(filterNamed(name));
        console.clear();
        EXPECT_EQ(Filter::make(name, {{"inputIntensity", 1.0}}), nullptr);
        EXPECT_EQ(console, std::vector<std::string>{"Filter: unknown filter name \"" +
                                                    std::string(name) + "\""});
    }
}

}  // namespace
}  // namespace vantro
