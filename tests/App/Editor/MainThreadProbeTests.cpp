#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "App/MainThreadProbe.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

// A task that waits 20 ms: the probe times it, and with stack sampling on it keeps where the
// main thread waited (the sleep, by its C library name).
TEST(MainThreadProbe, TimesATaskAndSamplesTheStackOfALongOne) {
    vantro::testing::TempDir dir;
    const std::string file = dir.file("probe.txt");
    {
        MainThreadProbe probe(file, true);
        probe.enter();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        probe.leave("QTimer", 1);
        probe.enter();
        probe.leave("QWidget", 12);
        ASSERT_TRUE(probe.write());
    }
    std::ifstream in(file);
    int tasks = 0, longTasks = 0, sleepingStacks = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "task") {
            long long start = 0;
            int micros = 0;
            fields >> start >> micros;
            ++tasks;
            longTasks += micros >= 20000 ? 1 : 0;
        } else if (kind == "stack" && line.find("sleep") != std::string::npos) {
            ++sleepingStacks;
        }
    }
    EXPECT_EQ(tasks, 2);
    EXPECT_EQ(longTasks, 1);
    EXPECT_GE(sleepingStacks, 1) << "no sampled stack shows the sleep";
}

TEST(MainThreadProbe, WithoutSamplingItKeepsNoStacks) {
    vantro::testing::TempDir dir;
    const std::string file = dir.file("probe.txt");
    {
        MainThreadProbe probe(file, false);
        probe.enter();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        probe.leave("QTimer", 1);
        ASSERT_TRUE(probe.write());
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("task "), std::string::npos);
    EXPECT_EQ(text.str().find("stack "), std::string::npos);
}

}  // namespace
}  // namespace vantro
