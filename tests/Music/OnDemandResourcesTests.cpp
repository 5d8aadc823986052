#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QSettings>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "Core/ManualMainQueue.h"
#include "LoopbackHttpServer.h"
#include "Music/Sound.h"
#include "MusicTestSupport.h"
#include "Platform/OnDemandResources.h"
#include "Platform/ResourcePackManifest.h"
#include "support/ScopedEnv.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

namespace fs = std::filesystem;
using testing::LoopbackHttpServer;
using Mode = LoopbackHttpServer::Mode;

const std::string kAlpha = "alpha-song_by_ada_vantro";
const std::string kBeta = "beta-song_by_bo_vantro";

// Waits on the test thread for completions that arrive on the download thread.
struct Outcome {
    // Guards the fields below, which callbacks fill on another thread while the test waits.
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::optional<ResourceError> error;
    std::vector<double> fractions;

    // The predicate covers a completion that came before the wait as well as spurious wake-ups.
    // Returns false when the time runs out.
    bool wait(double seconds = 15) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                [this] { return done; });
    }
};

// Starts a download and returns at once. The callbacks share ownership of the outcome, so it
// outlives a test that has stopped waiting.
std::shared_ptr<Outcome> begin(const std::shared_ptr<BundleResourceRequest>& request) {
    auto outcome = std::make_shared<Outcome>();
    // Observes before the download begins, so that no early step is missed. The completion below
    // captures the observation, which keeps it for as long as the completion is held.
    auto observation =
        request->progress().observeFractionCompleted([outcome](ProgressObservation&, double f) {
            std::lock_guard lock(outcome->mutex);
            outcome->fractions.push_back(f);
        });
    request->beginAccessingResources([outcome, observation](std::optional<ResourceError> e) {
        std::lock_guard lock(outcome->mutex);
        outcome->done = true;
        outcome->error = std::move(e);
        outcome->changed.notify_all();
    });
    return outcome;
}

// Makes the availability check a blocking call. It uses EXPECT for the wait because ASSERT cannot
// be used in a function that returns a value.
bool available(const std::shared_ptr<BundleResourceRequest>& request) {
    auto box = std::make_shared<Outcome>();
    bool answer = false;
    request->conditionallyBeginAccessingResources([box, &answer](bool a) {
        std::lock_guard lock(box->mutex);
        answer = a;
        box->done = true;
        box->changed.notify_all();
    });
    EXPECT_TRUE(box->wait());
    std::lock_guard lock(box->mutex);
    return answer;
}

class OnDemandResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::ensureQtApplication();
        // Alpha has 614400 bytes, enough to pass through several chunks and to exceed the
        // 65536-byte limit of the full-disk test. The seeds differ, so the two files cannot be
        // mistaken for each other.
        files[kAlpha] = {kAlpha + ".mp3", testing::randomBytes(600 * 1024, 1)};
        files[kBeta] = {kBeta + ".mp3", testing::randomBytes(5000, 2)};
        // Only the path is set here; the folder does not exist until something creates it.
        cache = (dir.path() / "cache" / "vantro" / "music-pack").string();
    }

    std::shared_ptr<OnDemandResources> resources(const std::string& source, int stallMs = 600) {
        return OnDemandResources::create({source, cache, stallMs});
    }

    // Serves the pack, each file through the given mode.
    void serve(const testing::PackFiles& pack, Mode mode = Mode::whole) {
        // The manifest is sent whole whatever the mode, so a fault hits the track files alone.
        // Serving again replaces the earlier routes, which the retries below rely on.
        server.route("/pack/manifest.json", {200, testing::manifestFor(pack)});
        for (const auto& [tag, f] : pack)
            server.route("/pack/" + f.file, {200, f.bytes, mode});
    }

    std::string writePack(const testing::PackFiles& pack) {
        fs::path folder = dir.path() / "pack";
        fs::create_directories(folder);
        testing::writeFile((folder / "manifest.json").string(), testing::manifestFor(pack));
        for (const auto& [tag, f] : pack)
            testing::writeFile((folder / f.file).string(), f.bytes);
        return "file://" + folder.string();
    }

    // What is in the cache folder besides the manifest (temporaries included).
    std::vector<std::string> cachedFiles() const {
        std::vector<std::string> out;
        std::error_code ec;
        // The error_code forms make a missing folder an empty list instead of an exception, as
        // when a download failed before creating it.
        for (fs::directory_iterator it(cache, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().filename() != "manifest.json")
                out.push_back(it->path().filename().string());
        }
        // Directory order is unspecified, so names are sorted for comparison.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Members are destroyed in reverse order, so the server declared last goes before this folder.
    vantro::testing::TempDir dir;
    testing::PackFiles files;
    std::string cache;
    LoopbackHttpServer server;
};

TEST_F(OnDemandResourcesTest, AFileSourceIsCopiedIntoTheCacheAndChecked) {
    auto odr = resources(writePack(files));
    auto request = odr->makeRequest({kAlpha});
    // Checking must not fetch: the file is still absent right after.
    EXPECT_FALSE(available(request));
    EXPECT_FALSE(request->pathForResource(kAlpha, "mp3"));

    auto outcome = begin(request);
    ASSERT_TRUE(outcome->wait());
    ASSERT_FALSE(outcome->error) << outcome->error->localizedDescription;
    EXPECT_EQ(request->progress().fractionCompleted(), 1.0);
    auto path = request->pathForResource(kAlpha, "mp3");
    ASSERT_TRUE(path);
    // The path must lie in the cache, which shows that the file was copied and is not used from
    // the pack folder.
    EXPECT_EQ(fs::path(*path).parent_path(), fs::path(cache));
    EXPECT_EQ(testing::readFile(*path), files[kAlpha].bytes);
    EXPECT_FALSE(request->pathForResource(kAlpha, "wav"));
    EXPECT_TRUE(available(odr->makeRequest({kAlpha})));
    // A request counts as available only when each of its tags is there; beta was not fetched.
    EXPECT_FALSE(available(odr->makeRequest({kAlpha, kBeta})));
    // The exact listing also shows that no temporary was left behind.
    EXPECT_EQ(cachedFiles(), std::vector<std::string>{kAlpha + ".mp3"});
}

TEST_F(OnDemandResourcesTest, HttpDownloadsReportRisingProgressAndShareOneTransferPerTag) {
    serve(files);
    auto odr = resources(server.baseUrl() + "/pack");
    auto first = odr->makeRequest({kAlpha});
    auto second = odr->makeRequest({kAlpha});
    auto a = begin(first);
    auto b = begin(second);
    ASSERT_TRUE(a->wait());
    ASSERT_TRUE(b->wait());
    ASSERT_FALSE(a->error) << a->error->localizedDescription;
    ASSERT_FALSE(b->error) << b->error->localizedDescription;
    // Two requests for one tag cost one transfer, and the manifest too is fetched once.
    EXPECT_EQ(server.hits("/pack/" + kAlpha + ".mp3"), 1);
    EXPECT_EQ(server.hits("/pack/manifest.json"), 1);
    for (const auto& o : {a, b}) {
        ASSERT_FALSE(o->fractions.empty());
        EXPECT_EQ(o->fractions.back(), 1.0);
        EXPECT_TRUE(std::is_sorted(o->fractions.begin(), o->fractions.end()));
        // Completion is reported exactly once: the last chunk and the end of the transfer must not
        // both send 1.0.
        EXPECT_EQ(std::count(o->fractions.begin(), o->fractions.end(), 1.0), 1);
    }
    EXPECT_EQ(testing::readFile(*first->pathForResource(kAlpha, "mp3")), files[kAlpha].bytes);

    // A request whose file is already here completes without the network.
    auto again = begin(odr->makeRequest({kAlpha}));
    ASSERT_TRUE(again->wait());
    EXPECT_FALSE(again->error);
    EXPECT_EQ(server.hits("/pack/" + kAlpha + ".mp3"), 1);
}

TEST_F(OnDemandResourcesTest, ABadTransferLeavesNothingAndALaterRequestSucceeds) {
    struct Case {
        const char* what;
        LoopbackHttpServer::Route route;
        const char* expect;  // a piece of the error text
    };
    const std::string& body = files[kAlpha].bytes;
    // An empty expected text accepts any message, as find("") gives 0. The wrong bytes have the
    // right length, so only the digest can tell them apart, while the extra ones already exceed
    // the listed size.
    Case cases[] = {
        {"404", {404, "no", Mode::whole}, "Error"},
        {"closed midway", {200, body, Mode::closeMidway}, ""},
        {"truncated body", {200, body, Mode::shortBody}, "truncated"},
        {"wrong bytes", {200, testing::randomBytes(body.size(), 99), Mode::whole}, "SHA-256"},
        {"too many bytes", {200, body + "extra", Mode::whole}, "longer"},
        {"stall", {200, body, Mode::stall}, "stalled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the file fetched by the previous case's retry would satisfy the request
        // and no transfer would take place.
        fs::remove_all(cache);
        serve(files);
        // Comes after serve(), whose good route for this file it replaces.
        server.route("/pack/" + kAlpha + ".mp3", c.route);
        auto odr = resources(server.baseUrl() + "/pack", 500);
        auto failed = odr->makeRequest({kAlpha});
        auto outcome = begin(failed);
        ASSERT_TRUE(outcome->wait());
        ASSERT_TRUE(outcome->error);
        EXPECT_NE(outcome->error->localizedDescription.find(c.expect), std::string::npos)
            << outcome->error->localizedDescription;
        EXPECT_TRUE(cachedFiles().empty()) << cachedFiles().front();
        EXPECT_FALSE(failed->pathForResource(kAlpha, "mp3"));
        // Progress must not claim completion for a file that was thrown away, even when its whole
        // body arrived.
        EXPECT_LT(failed->progress().fractionCompleted(), 1.0);

        // The retry uses the same resources object, so a failure must not be remembered against
        // the tag.
        serve(files);
        auto retry = begin(odr->makeRequest({kAlpha}));
        ASSERT_TRUE(retry->wait());
        EXPECT_FALSE(retry->error);
        // The failed request's lookup checks afresh, so it now finds the file.
        EXPECT_TRUE(failed->pathForResource(kAlpha, "mp3"));
        EXPECT_EQ(cachedFiles(), std::vector<std::string>{kAlpha + ".mp3"});
    }
}

TEST_F(OnDemandResourcesTest, RefusedManifestsFailTheDownloadAndWriteNothing) {
    // An object followed by blanks is valid JSON, so only the size, 10 bytes above the limit, can
    // be the reason for refusal.
    std::string big(ResourcePackManifest::kMaxManifestBytes + 10, ' ');
    big.replace(0, 2, "{}");
    // Changes only alpha's file name; its size and digest stay right, so the name alone causes the
    // refusal.
    auto withFile = [this](const std::string& file) {
        testing::PackFiles hostile = files;
        hostile[kAlpha].file = file;
        return testing::manifestFor(hostile);
    };
    // The name with a NUL is built with its length of 12, or the string would end at "esc". The
    // cases with bad names share one expected text, which the loop uses to pick them out.
    struct Case {
        const char* what;
        LoopbackHttpServer::Route manifest;
        const char* expect;
    } cases[] = {
        {"missing", {404, "no"}, "manifest"},
        {"not JSON", {200, "{\"resources\": [1, 2"}, "JSON"},
        {"too large", {200, big}, "larger"},
        {"no resources", {200, "{\"format\": 1}"}, "resources"},
        {"parent folder", {200, withFile("../escaped.mp3")}, "no usable resource"},
        {"absolute path", {200, withFile("/tmp/escaped.mp3")}, "no usable resource"},
        {"sub folder", {200, withFile("sub/escaped.mp3")}, "no usable resource"},
        {"empty name", {200, withFile("")}, "no usable resource"},
        {"hidden name", {200, withFile(".escaped.mp3")}, "no usable resource"},
        {"NUL in name", {200, withFile(std::string("esc\0aped.mp3", 12))}, "no usable resource"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(cache);
        serve(files);
        server.route("/pack/manifest.json", c.manifest);
        // Offers real content at the place an escaping name would lead to, so that accepting the
        // name would show up as a file and not as a mere 404.
        server.route("/pack/../escaped.mp3", {200, files[kAlpha].bytes});
        auto odr = resources(server.baseUrl() + "/pack");
        auto outcome = begin(odr->makeRequest({kAlpha}));
        ASSERT_TRUE(outcome->wait());
        ASSERT_TRUE(outcome->error);
        EXPECT_NE(outcome->error->localizedDescription.find(c.expect), std::string::npos)
            << outcome->error->localizedDescription;
        EXPECT_TRUE(cachedFiles().empty());
        // One level above the cache is where "../escaped.mp3" would land.
        EXPECT_FALSE(fs::exists(fs::path(cache).parent_path() / "escaped.mp3"));
        EXPECT_FALSE(fs::exists("/tmp/escaped.mp3"));
        // The other, sound entry of a hostile manifest still downloads.
        if (std::string(c.expect) == "no usable resource") {
            // Entries are refused singly: beta still downloads from the same manifest and the same
            // object.
            auto beta = begin(odr->makeRequest({kBeta}));
            ASSERT_TRUE(beta->wait());
            EXPECT_FALSE(beta->error);
        }
    }
}

TEST_F(OnDemandResourcesTest, AFullDiskFailsTheDownloadWithoutAPartialFile) {
    // The pack has to be written before the limit is set, since alpha itself is larger than the
    // limit.
    auto odr = resources(writePack(files));
    // Later writes past 64 KiB fail as on a full disk.
    auto previous = signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit tight = old;
    tight.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &tight);
    auto outcome = begin(odr->makeRequest({kAlpha}));
    // Only records the result here. An ASSERT at this point would return early and leave the whole
    // test process with the file size limit.
    bool finished = outcome->wait();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    ASSERT_TRUE(finished);
    ASSERT_TRUE(outcome->error);
    EXPECT_NE(outcome->error->localizedDescription.find("could not write"), std::string::npos)
        << outcome->error->localizedDescription;
    EXPECT_TRUE(cachedFiles().empty());

    auto retry = begin(odr->makeRequest({kAlpha}));
    ASSERT_TRUE(retry->wait());
    EXPECT_FALSE(retry->error);
}

TEST_F(OnDemandResourcesTest, ALaterProcessFindsTheCacheAndAChangedPackReplacesStaleFiles) {
    serve(files);
    {
        // The scope ends this object, so the next one can know the files only from the cache
        // folder.
        auto odr = resources(server.baseUrl() + "/pack");
        auto outcome = begin(odr->makeRequest({kAlpha, kBeta}));
        ASSERT_TRUE(outcome->wait());
        ASSERT_FALSE(outcome->error);
    }
    // A new run needs no network to know what is on the device.
    {
        // The pack is not served at this address, so the answer must come from the cached manifest
        // and files.
        auto offline = resources("http://127.0.0.1:9/pack");
        EXPECT_TRUE(available(offline->makeRequest({kAlpha, kBeta})));
    }
    // The pack changed one file: the fresh manifest retires the cached copy.
    testing::PackFiles changed = files;
    changed[kBeta].bytes = testing::randomBytes(7000, 3);
    serve(changed);
    auto odr = resources(server.baseUrl() + "/pack");
    auto request = odr->makeRequest({kBeta});
    // Asking for an unknown tag makes this object read the new manifest. The request itself fails,
    // but beta's cached 5000 bytes no longer match the 7000 now listed.
    auto other = begin(odr->makeRequest({"no-such_by_nobody_vantro"}));
    ASSERT_TRUE(other->wait());
    EXPECT_TRUE(other->error);
    EXPECT_FALSE(available(request));
    auto outcome = begin(request);
    ASSERT_TRUE(outcome->wait());
    ASSERT_FALSE(outcome->error);
    EXPECT_EQ(testing::readFile(*request->pathForResource(kBeta, "mp3")), changed[kBeta].bytes);
    // Alpha's entry did not change, so its cached file stays valid.
    EXPECT_TRUE(available(odr->makeRequest({kAlpha})));
}

// A cached file is checked against its SHA-256 before its first use in a run, not by its size
// alone: bytes changed in place (same size) are found, the file is removed and fetched again.
TEST_F(OnDemandResourcesTest, ACachedFileWhoseBytesChangedIsFetchedAgain) {
    serve(files);
    {
        auto odr = resources(server.baseUrl() + "/pack");
        auto outcome = begin(odr->makeRequest({kAlpha}));
        ASSERT_TRUE(outcome->wait());
        ASSERT_FALSE(outcome->error);
    }
    ASSERT_EQ(server.hits("/pack/" + kAlpha + ".mp3"), 1);
    const std::string cached = (fs::path(cache) / (kAlpha + ".mp3")).string();
    {
        std::fstream file(cached, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(1000);
        file.write("flipped", 7);
    }
    ASSERT_EQ(fs::file_size(cached), files[kAlpha].bytes.size());
    auto odr = resources(server.baseUrl() + "/pack");
    auto request = odr->makeRequest({kAlpha});
    EXPECT_FALSE(available(request));
    EXPECT_FALSE(fs::exists(cached));
    EXPECT_FALSE(request->pathForResource(kAlpha, "mp3"));
    auto outcome = begin(request);
    ASSERT_TRUE(outcome->wait());
    ASSERT_FALSE(outcome->error);
    EXPECT_EQ(server.hits("/pack/" + kAlpha + ".mp3"), 2);
    EXPECT_EQ(testing::readFile(*request->pathForResource(kAlpha, "mp3")), files[kAlpha].bytes);
    EXPECT_TRUE(available(request));
}

TEST_F(OnDemandResourcesTest, ASoundLoadsThroughTheRealResources) {
    auto queue = std::make_shared<ManualMainQueue>();
    setMainQueue(queue);
    serve(files);
    auto odr = resources(server.baseUrl() + "/pack");
    auto sound = Sound::create(odr, "", "1:01", "Alpha", kAlpha, "mp3");
    std::vector<SoundState> states;
    Lifetime observer;
    sound->state.bind(observer, true, {kNew},
                      [&](const SoundState& s, ObservableOptions) { states.push_back(s); });
    // Waits for the first state before loading, so that the sequence compared below has a known
    // start.
    ASSERT_TRUE(testing::pumpUntil(*queue, [&] { return !states.empty(); }));
    EXPECT_EQ(states, std::vector<SoundState>{SoundState::unloaded});

    std::optional<SoundLoadResult> result;
    // The completion may run on another thread than the one pumping the queue, so both sides lock
    // around the result.
    std::mutex m;
    sound->load([&](SoundLoadResult r) {
        std::lock_guard lock(m);
        result = r;
    });
    ASSERT_TRUE(testing::pumpUntil(*queue, [&] {
        std::lock_guard lock(m);
        return result.has_value();
    }));
    ASSERT_TRUE(result->succeeded()) << result->error->localizedDescription;
    EXPECT_EQ(states, (std::vector<SoundState>{SoundState::unloaded, SoundState::downloading,
                                               SoundState::downloaded}));
    // The progress value may reach the queue after the completion does, hence a wait of its own.
    ASSERT_TRUE(testing::pumpUntil(*queue, [&] { return sound->progressValue.value() == 1.0; }));
    // Once the load is over, the sound must have let go of its progress observation.
    EXPECT_FALSE(sound->observer()->isValid());
    auto path = result->request->pathForResource(sound->tag, sound->ext);
    ASSERT_TRUE(path);
    EXPECT_EQ(testing::readFile(*path), files[kAlpha].bytes);
    // Takes the queue out again, so that later tests do not post to it.
    setMainQueue(nullptr);
}

TEST_F(OnDemandResourcesTest, TheSourceComesFromTheSettingsAndFilesGoToTheUserCache) {
    fs::path config = dir.path() / "config";
    testing::ScopedEnv configHome("XDG_CONFIG_HOME", config.string());
    testing::ScopedEnv cacheHome("XDG_CACHE_HOME", (dir.path() / "xdg-cache").string());
    // No settings file exists yet, so this gives the source used by default.
    auto defaults = OnDemandResources::optionsFromSettings();
    EXPECT_EQ(defaults.source, OnDemandResources::installedSource());
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(defaults.source.rfind("file://", 0), 0u);
    EXPECT_EQ(defaults.cacheFolder, (dir.path() / "xdg-cache" / "vantro" / "music-pack").string());
    {
        QSettings settings(QString::fromStdString((config / "Vantro" / "Vantro.conf").string()),
                           QSettings::IniFormat);
        settings.setValue(OnDemandResources::kSourceKey,
                          QString::fromStdString(server.baseUrl() + "/pack"));
    }
    // The options are read anew on each call, so a changed setting shows up without a restart.
    EXPECT_EQ(OnDemandResources::optionsFromSettings().source, server.baseUrl() + "/pack");
}

TEST_F(OnDemandResourcesTest, OnlyFileAndHttpSourcesAreUsed) {
    // Two schemes that are not supported and a bare name without one. Creating the object succeeds
    // even so; the refusal arrives through the completion like other errors.
    for (const char* source : {"ftp://127.0.0.1/pack", "javascript:alert(1)", "pack"}) {
        auto outcome = begin(resources(source)->makeRequest({kAlpha}));
        ASSERT_TRUE(outcome->wait());
        ASSERT_TRUE(outcome->error) << source;
        EXPECT_NE(outcome->error->localizedDescription.find("not a file://"), std::string::npos);
    }
}

TEST(ResourcePackManifest, SafeFileNames) {
    for (const char* ok : {"song_by_x_vantro.mp3", "a", "a.b.c", "with space.mp3"})
        EXPECT_TRUE(ResourcePackManifest::isSafeFileName(ok)) << ok;
    // Two dots are refused even inside a name, as are a backslash, a leading dot and control
    // characters.
    for (const char* bad :
         {"", ".", "..", "../a", "a/b", "/etc/passwd", "a\\b", ".hidden", "a..b", "tab\tname"})
        EXPECT_FALSE(ResourcePackManifest::isSafeFileName(bad)) << bad;
    EXPECT_FALSE(ResourcePackManifest::isSafeFileName(std::string("a\0b", 3)));
    // One more than the 255 bytes that common Linux file systems allow in a name.
    EXPECT_FALSE(ResourcePackManifest::isSafeFileName(std::string(256, 'a')));
}

TEST(ResourcePackManifest, MalformedEntriesAreRefusedOneByOne) {
    std::string digest(64, 'a');
    // Seven entries, one of them good. The others have a negative, fractional or textual size, a
    // digest that is short or in capitals, or no object at all; parsing succeeds and counts these
    // six as refused.
    std::string json = R"({"resources": {
        "good": {"file": "good.mp3", "size": 10, "sha256": ")" +
                       digest + R"("},
        "negative": {"file": "n.mp3", "size": -1, "sha256": ")" +
                       digest + R"("},
        "fraction": {"file": "f.mp3", "size": 1.5, "sha256": ")" +
                       digest + R"("},
        "text size": {"file": "t.mp3", "size": "10", "sha256": ")" +
                       digest + R"("},
        "short digest": {"file": "s.mp3", "size": 10, "sha256": "abc"},
        "upper digest": {"file": "u.mp3", "size": 10, "sha256": ")" +
                       std::string(64, 'A') + R"("},
        "not an object": 5}})";
    std::string error;
    auto m = ResourcePackManifest::parse(json, &error);
    ASSERT_TRUE(m) << error;
    ASSERT_EQ(m->entries().size(), 1u);
    EXPECT_EQ(m->entry("good")->size, 10);
    EXPECT_EQ(m->refused().size(), 6u);
}

// The peak resident memory of this process, in bytes.
int64_t peakResidentBytes() {
    // The kernel gives VmHWM in kB: "VmHWM: 20480 kB" becomes 20971520 bytes. It is a high-water
    // mark that does not fall when memory is freed, so a caller compares two readings.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    return -1;
}

TEST_F(OnDemandResourcesTest, ATricklingServerFailsAtTheRateFloor) {
    for (bool manifestToo : {false, true}) {
        // In the first round only the track trickles, in the second the manifest does too, so the
        // floor must hold for both kinds of transfer.
        serve(files, Mode::trickle);
        if (manifestToo)
            server.route("/pack/manifest.json", {200, testing::manifestFor(files), Mode::trickle});
        // The stall timeout alone never fires: a byte arrives every 50 ms.
        OnDemandResourcesOptions options{server.baseUrl() + "/pack", cache, 5000};
        // One byte per 50 ms is 20 bytes a second, far below this floor. Beta's 5000 bytes would
        // take some 250 seconds at that rate.
        options.minimumBytesPerSecond = 1000;
        options.rateWindowMs = 500;
        auto odr = OnDemandResources::create(options);
        auto started = std::chrono::steady_clock::now();
        auto outcome = begin(odr->makeRequest({kBeta}));
        ASSERT_TRUE(outcome->wait());
        ASSERT_TRUE(outcome->error);
        EXPECT_NE(outcome->error->localizedDescription.find("too slow"), std::string::npos)
            << outcome->error->localizedDescription;
        // Less than the 5-second stall timeout, so the failure cannot have come from there.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
        EXPECT_TRUE(cachedFiles().empty());
    }
}

TEST_F(OnDemandResourcesTest, AServerThatSendsMoreThanListedIsCutOffWithBoundedMemory) {
    // 32 MiB exceeds the 24 MiB of growth allowed below, so holding the whole file in memory would
    // show.
    testing::PackFiles big{{kAlpha, {kAlpha + ".mp3", testing::randomBytes(32 << 20, 4)}}};
    serve(big, Mode::endless);
    auto odr = resources(server.baseUrl() + "/pack", 5000);
    // Read after the pack was built and handed to the server, so that those copies are part of the
    // starting value.
    int64_t before = peakResidentBytes();
    auto outcome = begin(odr->makeRequest({kAlpha}));
    ASSERT_TRUE(outcome->wait(60));
    ASSERT_TRUE(outcome->error);
    EXPECT_NE(outcome->error->localizedDescription.find("longer than"), std::string::npos)
        << outcome->error->localizedDescription;
    // The file streams to disk: a few chunks in memory, not the 32 MiB nor what came after.
    // (AddressSanitizer holds freed memory back, so resident size says nothing under it.)
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(peakResidentBytes() - before, 24 << 20);
#else
    (void)before;
#endif
    EXPECT_TRUE(cachedFiles().empty());
}

TEST_F(OnDemandResourcesTest, AnAnnouncedLengthAboveTheManifestFailsAtOnce) {
    serve(files);
    auto& beta = files[kBeta];
    // Announces 5000000 bytes for a file listed with 5000, then stalls. The refusal has to come
    // from the announced length, as the body does not exceed the listing.
    server.route("/pack/" + beta.file,
                 {200, beta.bytes, Mode::stall, static_cast<long long>(beta.bytes.size()) * 1000});
    auto odr = resources(server.baseUrl() + "/pack", 10000);
    auto started = std::chrono::steady_clock::now();
    auto outcome = begin(odr->makeRequest({kBeta}));
    ASSERT_TRUE(outcome->wait());
    ASSERT_TRUE(outcome->error);
    EXPECT_NE(outcome->error->localizedDescription.find("announced"), std::string::npos)
        << outcome->error->localizedDescription;
    // Half the 10-second stall timeout, which shows that the download did not simply wait for it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_TRUE(cachedFiles().empty());
}

TEST_F(OnDemandResourcesTest, AnEntryNamedLikeTheCachesOwnFilesIsRefused) {
    testing::PackFiles pack = files;
    // Stored under this name, the track would overwrite the manifest that the cache keeps for
    // itself.
    pack[kAlpha].file = "manifest.json";
    serve(pack);
    // serve() has just put alpha's bytes on this route, because the file shares the manifest's
    // name; this puts the manifest back.
    server.route("/pack/manifest.json", {200, testing::manifestFor(pack)});
    auto odr = resources(server.baseUrl() + "/pack");
    auto alpha = begin(odr->makeRequest({kAlpha}));
    ASSERT_TRUE(alpha->wait());
    ASSERT_TRUE(alpha->error);
    EXPECT_NE(alpha->error->localizedDescription.find("no usable resource"), std::string::npos);
    auto beta = begin(odr->makeRequest({kBeta}));
    ASSERT_TRUE(beta->wait());
    EXPECT_FALSE(beta->error);
    // The cache's manifest is still the pack's manifest.
    auto stored = ResourcePackManifest::parse(testing::readFile(cache + "/manifest.json"));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->entry(kBeta));
}

TEST_F(OnDemandResourcesTest, TemporariesOfKilledTransfersAreSweptAndLiveOnesKept) {
    fs::create_directories(cache);
    // Sets the modification time back, since the sweep goes by age as well as by name and lock.
    auto make = [&](const std::string& name, std::chrono::seconds age) {
        std::string path = cache + "/" + name;
        testing::writeFile(path, "partial");
        fs::last_write_time(path, fs::file_time_type::clock::now() - age);
        return path;
    };
    std::string killed = make(".a.mp3.part-abc123", std::chrono::seconds(60));
    std::string live = make(".b.mp3.part-def456", std::chrono::seconds(60));
    std::string young = make(".c.mp3.part-ghi789", std::chrono::seconds(0));
    // Two days old, but not named like a temporary of a transfer, so it must stay.
    std::string other = make(".not-ours", std::chrono::seconds(60 * 60 * 48));
    // A flock belongs to the open file and not to the process, so this lock holds against another
    // open of the file even within this process.
    int lockFd = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(lockFd, LOCK_EX | LOCK_NB), 0);  // as a transfer in another process does
    // Creating the object is enough to sweep; no request is made before the checks.
    auto odr = resources(writePack(files));
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(live));
    // Spared by its age alone: it has no lock, and a transfer may have created it a moment ago.
    EXPECT_TRUE(fs::exists(young));
    EXPECT_TRUE(fs::exists(other));
    ::close(lockFd);
}

TEST(ResourcePackManifest, TheCachesOwnNamesAndSharedFilesAreRefused) {
    std::string digest(64, 'a');
    auto entry = [&](const char* tag, const char* file) {
        return std::string("\"") + tag + "\": {\"file\": \"" + file +
               "\", \"size\": 10, \"sha256\": \"" + digest + "\"}";
    };
    // "e" shows that a name merely starting with "manifest" is fine; refused are the manifest's
    // own name and names that extend it with a further suffix.
    std::string json = "{\"resources\": {" + entry("a", "manifest.json") + ", " +
                       entry("b", "manifest.json.Xy12") + ", " + entry("c", "c.mp3") + ", " +
                       entry("d", "c.mp3") + ", " + entry("e", "manifest.mp3") + "}}";
    auto m = ResourcePackManifest::parse(json);
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->entry("a"));
    EXPECT_FALSE(m->entry("b"));
    ASSERT_TRUE(m->entry("c"));
    EXPECT_FALSE(m->entry("d"));  // c.mp3 is c's already
    EXPECT_TRUE(m->entry("e"));
    // These are "a", "b" and "d". The claim on c.mp3 stays with "c", so a shared file costs only
    // the later entry.
    EXPECT_EQ(m->refused().size(), 3u);
}

}  // namespace
}  // namespace vantro
