#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "App/Onboarding/OnboardingTestSupport.h"
#include "App/RemoteConfigService.h"
#include "Music/LoopbackHttpServer.h"

namespace vantro {
namespace {

using testing::LoopbackHttpServer;

// A port on 127.0.0.1 that nothing listens on.
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so bind() takes any free one and getsockname() reads back which. Once the
    // socket is closed, nothing accepts connections there.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

struct Fetch {
    // Stays false when the wait in fetchFrom() runs out, so tests assert it before they read the
    // rest.
    bool done = false;
    bool onMainThread = false;
    qint64 elapsedMs = 0;
};

// Runs one start-up fetch against ADDRESS and waits for its completion.
Fetch fetchFrom(const std::string& address, RemoteConfigService** keep = nullptr,
                int waitMs = 10000) {
    test::qtTestApp();
    // Keeps each service alive until the process ends, which makes the raw pointer handed out
    // through keep usable after the return. A growing vector moves the shared pointers and not the
    // services.
    static std::vector<std::shared_ptr<RemoteConfigService>> services;
    services.push_back(RemoteConfigService::make(RemoteConfig::make(address)));
    if (keep)
        *keep = services.back().get();
    Fetch fetch;
    QElapsedTimer timer;
    timer.start();
    services.back()->fetch([&] {
        fetch.done = true;
        fetch.onMainThread = QThread::currentThread() == qApp->thread();
        fetch.elapsedMs = timer.elapsed();
    });
    test::waitUntil([&] { return fetch.done; }, waitMs);
    return fetch;
}

TEST(RemoteConfigService, AnAnsweringServerIsFetchedAndApplied) {
    LoopbackHttpServer server;
    server.route("/config.json", {200, R"({"welcomeTitle": "Hi", "pages": 3, "flags": [1, 2]})"});
    testing::ConsoleCapture console;
    RemoteConfigService* service = nullptr;
    Fetch fetch = fetchFrom(server.baseUrl() + "/config.json", &service);
    ASSERT_TRUE(fetch.done);
    EXPECT_TRUE(fetch.onMainThread) << "start-up continues on the main thread";
    EXPECT_TRUE(console.contains("Config fetched!"));
    EXPECT_TRUE(console.contains("Config applied!"));
    EXPECT_FALSE(console.contains("Config not fetched"));
    EXPECT_EQ(service->remoteConfig()->configValue("welcomeTitle"), "Hi");
    // Values are read as text: the number 3 becomes "3", and the array [1, 2] becomes compact JSON
    // without the space.
    EXPECT_EQ(service->remoteConfig()->configValue("pages"), "3");
    EXPECT_EQ(service->remoteConfig()->configValue("flags"), "[1,2]");
    EXPECT_EQ(service->remoteConfig()->lastFetchStatus(), RemoteConfigFetchStatus::success);
    EXPECT_EQ(server.hits("/config.json"), 1);

    // An expiration of 0: every fetch asks the server again.
    bool again = false;
    service->fetch([&] { again = true; });
    ASSERT_TRUE(test::waitUntil([&] { return again; }));
    EXPECT_EQ(server.hits("/config.json"), 2);
}

TEST(RemoteConfigService, FailedFetchesArePrintedAndStartUpGoesOn) {
    LoopbackHttpServer server;
    server.route("/error", {500, "broken"});
    server.route("/text", {200, "<html>not settings</html>"});
    server.route("/array", {200, "[1, 2, 3]"});
    server.route("/huge", {200, std::string(RemoteConfig::kMaxBodyBytes + 10, ' ') + "{}"});
    // No length given, and bytes without end: refused as they pass the cap, not when all came.
    server.route("/endless", {200, std::string(1000, ' '), LoopbackHttpServer::Mode::endless});
    struct Case {
        std::string address;
        std::string error;
    };
    const std::vector<Case> cases = {
        {server.baseUrl() + "/error", "answered HTTP 500"},
        {server.baseUrl() + "/text", "not JSON"},
        {server.baseUrl() + "/array", "not a JSON object"},
        {server.baseUrl() + "/huge", "larger than"},
        {server.baseUrl() + "/endless", "larger than"},
        {"http://127.0.0.1:" + std::to_string(closedPort()) + "/config", "Error: "},
        {"ftp://127.0.0.1/config", "not an http(s) address"},
        {"http://[not an address", "not an http(s) address"},
    };
    for (const Case& c : cases) {
        testing::ConsoleCapture console;
        RemoteConfigService* service = nullptr;
        Fetch fetch = fetchFrom(c.address, &service);
        ASSERT_TRUE(fetch.done) << c.address;
        EXPECT_TRUE(fetch.onMainThread);
        // A refusal ends on its own reason, not on the fetch's time limit (a wall-clock bound
        // here failed on a loaded two-core machine).
        EXPECT_FALSE(console.contains("did not answer within")) << c.address;
        EXPECT_TRUE(console.contains("Config not fetched")) << c.address;
        EXPECT_TRUE(console.contains("Error: ")) << c.address;
        EXPECT_TRUE(console.contains(c.error)) << c.address << " should say " << c.error;
        EXPECT_FALSE(console.contains("Config fetched!")) << c.address;
        EXPECT_EQ(service->remoteConfig()->lastFetchStatus(), RemoteConfigFetchStatus::failure);
        EXPECT_FALSE(service->remoteConfig()->configValue("anything"));
    }
}

TEST(RemoteConfigService, WithoutAnAddressTheFetchFailsAtOnce) {
    testing::ConsoleCapture console;
    Fetch fetch = fetchFrom("");
    ASSERT_TRUE(fetch.done);
    EXPECT_LT(fetch.elapsedMs, 500);
    const auto lines = console.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Config not fetched");
    // rfind() with position 0 tests for a prefix; the reason comes on the line after the headline.
    EXPECT_EQ(lines[1].rfind("Error: ", 0), 0u);
    EXPECT_TRUE(console.contains("remoteConfigURL"));
}

TEST(RemoteConfigService, AServerThatStallsIsGivenUpOnAfterFiveSeconds) {
    LoopbackHttpServer server;
    server.route("/slow", {200, std::string(4000, ' ') + "{}", LoopbackHttpServer::Mode::stall});
    testing::ConsoleCapture console;
    // The wait of 15 s is longer than the 8 s bound below, so giving up late shows as a wrong time
    // rather than as a missing completion.
    Fetch fetch = fetchFrom(server.baseUrl() + "/slow", nullptr, 15000);
    ASSERT_TRUE(fetch.done) << "the white splash must not stay";
    EXPECT_GE(fetch.elapsedMs, 4500);
    EXPECT_LT(fetch.elapsedMs, 8000);
    EXPECT_TRUE(console.contains("Config not fetched"));
    EXPECT_TRUE(console.contains("did not answer within 5 s"));
}

}  // namespace
}  // namespace vantro
