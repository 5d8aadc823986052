/*
 * Tests the settings store against real files and the Qt main queue against a running event loop.
 * For the store, values are written through one object and read back through the same or a second
 * one, including the kind of each array element. For the queue, work is posted from two threads
 * and then run by the application loop.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <string>
#include <thread>

#include "Core/ManualMainQueue.h"
#include "Platform/QtMainQueue.h"
#include "Platform/SettingsUserDefaults.h"
#include "support/ScopedEnv.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

TEST(SettingsUserDefaults, AbsentBooleansReadFalseAndValuesSurviveARestart) {
    testing::TempDir dir;
    std::string file = dir.file("Vantro.conf");
    {
        // The inner scope destroys this store before the second one opens the file, so the values
        // read later must come from disk.
        SettingsUserDefaults d(file);
        EXPECT_FALSE(d.boolForKey("wasShowedOnboardingKey"));
        d.setBool("wasShowedOnboardingKey", true);
        d.setArray("topListKey", {std::string("a_by_b_x"), std::string("c_by_d_x")});
    }
    SettingsUserDefaults again(file);
    EXPECT_TRUE(again.boolForKey("wasShowedOnboardingKey"));
    auto list = again.arrayForKey("topListKey");
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(*list,
              (std::vector<DefaultsValue>{std::string("a_by_b_x"), std::string("c_by_d_x")}));
}

TEST(SettingsUserDefaults, ElementKindsOfAStoredArrayAreKept) {
    testing::TempDir dir;
    SettingsUserDefaults d(dir.file("k.conf"));
    d.setArray("mixed", {std::string("tag"), 5LL, 2.5, true, std::monostate{}});
    auto list = d.arrayForKey("mixed");
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 5u);
    EXPECT_TRUE(std::holds_alternative<std::string>((*list)[0]));
    // std::get throws if the element came back as another kind, so this checks the type as well as
    // the value.
    EXPECT_EQ(std::get<long long>((*list)[1]), 5);
    EXPECT_EQ(std::get<double>((*list)[2]), 2.5);
    EXPECT_TRUE(std::get<bool>((*list)[3]));
    EXPECT_TRUE(std::holds_alternative<std::monostate>((*list)[4]));
    d.setBool("notAnArray", true);
    // A key holding a plain Boolean gives no array, just like an absent key, rather than an array
    // of one.
    EXPECT_FALSE(d.arrayForKey("notAnArray").has_value());
    EXPECT_FALSE(d.arrayForKey("missing").has_value());
}

TEST(SettingsUserDefaults, StandardDefaultsLiveInTheXdgConfigFolder) {
    testing::TempDir dir;
    // Must be set before the store is constructed without a path, since that is when the default
    // location is needed.
    testing::ScopedEnv configHome("XDG_CONFIG_HOME", dir.path().string());
    SettingsUserDefaults d;
    d.setBool("wasShowedHelpView", true);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Vantro" / "Vantro.conf"));
}

TEST(QtMainQueue, RunsWorkFromAnyThreadOnTheMainThreadInOrder) {
    // QCoreApplication keeps a reference to argc and uses argv, so both must outlive it.
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name};
    QCoreApplication app(argc, argv);
    QtMainQueue q;
    std::vector<int> order;
    const auto mainId = std::this_thread::get_id();
    bool allOnMain = true;
    std::thread worker([&] {
        q.async([&] {
            allOnMain &= std::this_thread::get_id() == mainId;
            order.push_back(1);
        });
    });
    // Joining first ensures that the worker's job is queued before job 2 is posted, which makes
    // the expected order certain.
    worker.join();
    // Posted before job 2 but due 0.05 seconds later, so it runs last. It also ends the loop,
    // without which exec would never return.
    q.asyncAfter(0.05, [&] {
        allOnMain &= std::this_thread::get_id() == mainId;
        order.push_back(3);
        app.quit();
    });
    q.async([&] { order.push_back(2); });
    // The jobs run in here, while the locals they capture by reference are still alive.
    app.exec();
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace vantro
