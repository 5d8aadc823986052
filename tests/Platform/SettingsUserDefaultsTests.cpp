#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "Core/ManualMainQueue.h"
#include "Platform/QtMainQueue.h"
#include "Platform/SettingsFile.h"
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
    testing::ScopedEnv configHome("XDG_CONFIG_HOME", dir.path().string());
    SettingsUserDefaults d;
    d.setBool("wasShowedHelpView", true);
    d.flush();
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Vantro" / "Vantro.conf"));
}

mode_t typeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// Anything but a regular file (or a link that ends at one) is refused: read as the defaults,
// never opened for writing, left exactly as it was, and a FIFO is not waited on.
TEST(SettingsUserDefaults, ANodeThatIsNotARegularFileIsRefusedAndLeftAsItWas) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path, const std::string& dir)> make;
        const char* words;
    };
    const Case cases[] = {
        {"fifo", [](const std::string& p, const std::string&) { ::mkfifo(p.c_str(), 0600); },
         "is a FIFO"},
        {"folder",
         [](const std::string& p, const std::string&) { std::filesystem::create_directory(p); },
         "is a folder"},
        {"link to a FIFO",
         [](const std::string& p, const std::string& d) {
             ::mkfifo((d + "/pipe").c_str(), 0600);
             std::filesystem::create_symlink(d + "/pipe", p);
         },
         "is a FIFO"},
        {"link to a device",
         [](const std::string& p, const std::string& d) {
             // A device node of our own where permitted, else a link to the null device.
             const std::string node = d + "/null";
             const bool made = ::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
             std::filesystem::create_symlink(made ? node : std::string("/dev/null"), p);
         },
         "is a device"},
        {"socket",
         [](const std::string& p, const std::string&) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::snprintf(address.sun_path, sizeof address.sun_path, "%s", p.c_str());
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         },
         "is a socket"},
        {"link loop",
         [](const std::string& p, const std::string& d) {
             std::filesystem::create_symlink(d + "/b", p);
             std::filesystem::create_symlink(p, d + "/b");
         },
         "leads nowhere"},
        {"oversized file",
         [](const std::string& p, const std::string&) {
             std::ofstream(p) << "[General]\nwasShowedHelpView=true\n"
                              << std::string(SettingsFile::kMaxBytes, ';') << "\n";
         },
         "is larger than 1024 KiB"},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        const std::string file = dir.file("V.conf");  // short: a socket's path has a limit
        c.make(file, dir.path().string());
        const mode_t before = typeOf(file);
        std::error_code ec;
        const auto size = typeOf(file) == S_IFREG ? std::filesystem::file_size(file) : 0;
        SettingsUserDefaults d(file);
        EXPECT_NE(d.refusal().find(c.words), std::string::npos) << c.name << ": " << d.refusal();
        EXPECT_FALSE(d.boolForKey("wasShowedHelpView")) << c.name;
        d.setBool("wasShowedOnboardingKey", true);
        d.setArray("topListKey", {std::string("a_by_b_x")});
        // Kept in memory for the run, never written.
        EXPECT_TRUE(d.boolForKey("wasShowedOnboardingKey")) << c.name;
        EXPECT_EQ(typeOf(file), before) << c.name;
        if (size > 0) {
            EXPECT_EQ(std::filesystem::file_size(file, ec), size) << c.name;
        }
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.push_back(e.path().filename().string());
        EXPECT_LE(names.size(), 2u) << c.name << ": nothing new beside it";
    }
    EXPECT_EQ(typeOf("/dev/null"), static_cast<mode_t>(S_IFCHR));
}

// A write goes through a temporary file beside the target and a rename: a link to a regular file
// stays a link and its target gets the new contents; nothing else is left in the folder.
TEST(SettingsUserDefaults, WritesReplaceTheFileAtomicallyAndFollowALinkToARegularFile) {
    testing::TempDir dir;
    const std::string real = dir.file("elsewhere/real.conf");
    std::filesystem::create_directories(dir.file("elsewhere"));
    std::ofstream(real) << "[General]\ntermsURL=http://127.0.0.1/terms/\n";
    std::filesystem::create_directories(dir.file("Vantro"));
    const std::string link = dir.file("Vantro/Vantro.conf");
    std::filesystem::create_symlink(real, link);
    {
        SettingsUserDefaults d(link);
        EXPECT_EQ(d.refusal(), "");
        EXPECT_EQ(d.stringForKey("termsURL"), "http://127.0.0.1/terms/");
        d.setBool("wasShowedHelpView", true);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    SettingsUserDefaults again(real);
    EXPECT_TRUE(again.boolForKey("wasShowedHelpView"));
    EXPECT_EQ(again.stringForKey("termsURL"), "http://127.0.0.1/terms/");
    for (const char* folder : {"elsewhere", "Vantro"})
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file(folder)),
                                std::filesystem::directory_iterator()),
                  1)
            << folder;
    // A second writer's keys (another process: a store of its own) survive the first one's next
    // change.
    SettingsUserDefaults other(real, SettingsFile::write);
    other.setString("musicPackSource", "file:///srv/pack");
    other.flush();
    again.setBool("wasRedactedFirstVideo", true);
    again.flush();
    SettingsUserDefaults third(real, SettingsFile::write);
    EXPECT_EQ(third.stringForKey("musicPackSource"), "file:///srv/pack");
    EXPECT_TRUE(third.boolForKey("wasRedactedFirstVideo"));
    EXPECT_TRUE(third.boolForKey("wasShowedHelpView"));
}

// A file writer the test holds: each write waits until it is let go, and keeps what it wrote.
class HeldWriter {
  public:
    SettingsUserDefaults::FileWriter writer() {
        return [this](const std::string& path, const std::string& bytes, std::string* why) {
            std::unique_lock lock(mutex_);
            open_.wait(lock, [this] { return released_; });
            written_.push_back(bytes);
            writers_.insert(std::this_thread::get_id());
            return SettingsFile::write(path, bytes, why);
        };
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        open_.notify_all();
    }
    std::vector<std::string> written() {
        std::lock_guard lock(mutex_);
        return written_;
    }
    std::set<std::thread::id> writers() {
        std::lock_guard lock(mutex_);
        return writers_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable open_;
    bool released_ = false;
    std::vector<std::string> written_;
    std::set<std::thread::id> writers_;
};

// The values in BYTES, read as a settings file.
struct FileValues {
    std::string n;
    bool first = false, last = false;
};
FileValues valuesIn(const std::string& bytes) {
    testing::TempDir dir;
    const std::string file = dir.file("read.conf");
    std::ofstream(file, std::ios::binary) << bytes;
    SettingsUserDefaults read(file, SettingsFile::write);
    return {read.stringForKey("n"), read.boolForKey("first"), read.boolForKey("last")};
}

// Changes read back at once while the disk is held; the writer thread then applies them in the
// order they were made, and another reader of the file sees them once they are written.
TEST(SettingsUserDefaults, ChangesReadBackAtOnceAndReachTheDiskInOrderOffTheCallingThread) {
    testing::TempDir dir;
    const std::string file = dir.file("Vantro.conf");
    HeldWriter held;
    SettingsUserDefaults d(file, held.writer());
    d.setBool("first", true);
    for (int n = 1; n <= 20; ++n)
        d.setString("n", std::to_string(n));
    d.removeKey("first");
    d.setBool("last", true);
    // Nothing above waited for the disk, and this process reads the newest values.
    EXPECT_TRUE(d.writing());
    EXPECT_FALSE(d.boolForKey("first"));
    EXPECT_EQ(d.stringForKey("n"), "20");
    EXPECT_TRUE(d.boolForKey("last"));
    SettingsUserDefaults elsewhere(file, SettingsFile::write);  // as another process would
    EXPECT_FALSE(elsewhere.boolForKey("last"));

    held.release();
    d.flush();
    EXPECT_FALSE(d.writing());
    const auto written = held.written();
    ASSERT_FALSE(written.empty());
    int previous = 0;
    for (const std::string& bytes : written) {
        const FileValues v = valuesIn(bytes);
        const int n = v.n.empty() ? 0 : std::stoi(v.n);
        EXPECT_GE(n, previous) << "a later change was written before an earlier one";
        previous = n;
        if (v.last) {
            EXPECT_EQ(v.n, "20");
            EXPECT_FALSE(v.first) << "the removal came before the last change";
        }
    }
    const FileValues onDisk = valuesIn(written.back());
    EXPECT_EQ(onDisk.n, "20");
    EXPECT_TRUE(onDisk.last);
    EXPECT_FALSE(onDisk.first);
    EXPECT_EQ(held.writers().count(std::this_thread::get_id()), 0u);
    SettingsUserDefaults later(file, SettingsFile::write);
    EXPECT_EQ(later.stringForKey("n"), "20");
    EXPECT_TRUE(later.boolForKey("last"));
}

// Another process changes the file while a change of ours is still being written: this process
// reads the other's keys at once, with its own change laid over them.
TEST(SettingsUserDefaults, AFileChangedElsewhereIsReadWithTheChangesNotYetWrittenOverIt) {
    testing::TempDir dir;
    const std::string file = dir.file("Vantro.conf");
    HeldWriter held;
    SettingsUserDefaults mine(file, held.writer());
    mine.setBool("wasShowedHelpView", true);
    mine.setBool("wasShowedOnboardingKey", true);
    {
        SettingsUserDefaults other(file, SettingsFile::write);
        other.setString("musicPackSource", "file:///srv/pack");
    }
    EXPECT_EQ(mine.stringForKey("musicPackSource"), "file:///srv/pack");
    EXPECT_TRUE(mine.boolForKey("wasShowedHelpView"));
    EXPECT_TRUE(mine.boolForKey("wasShowedOnboardingKey"));
    held.release();
    mine.flush();
    SettingsUserDefaults read(file, SettingsFile::write);
    EXPECT_TRUE(read.boolForKey("wasShowedHelpView"));
    EXPECT_TRUE(read.boolForKey("wasShowedOnboardingKey"));
}

TEST(SettingsUserDefaults, WhenWrittenRunsOnceTheChangesMadeBeforeItAreOnTheDisk) {
    testing::TempDir dir;
    const std::string file = dir.file("Vantro.conf");
    HeldWriter held;
    SettingsUserDefaults d(file, held.writer());
    bool atOnce = false;
    d.whenWritten([&] { atOnce = true; });
    EXPECT_TRUE(atOnce) << "nothing was pending";

    d.setArray("windowScale", {DefaultsValue(1.5)});
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    bool sawTheValue = false;
    d.whenWritten([&] {
        const bool onDisk =
            SettingsUserDefaults(file, SettingsFile::write).arrayForKey("windowScale").has_value();
        std::lock_guard lock(mutex);
        sawTheValue = onDisk;
        done = true;
        doneChanged.notify_all();
    });
    {
        std::lock_guard lock(mutex);
        EXPECT_FALSE(done) << "ran before the write";
    }
    held.release();
    std::unique_lock lock(mutex);
    ASSERT_TRUE(doneChanged.wait_for(lock, std::chrono::seconds(30), [&] { return done; }));
    EXPECT_TRUE(sawTheValue);
}

// The program ends (exit, its statics ended) just after a change, while the write is still
// under way: the change is on the disk all the same.
TEST(SettingsUserDefaultsDeathTest, AChangeMadeAsTheProgramEndsReachesTheDisk) {
    testing::TempDir dir;
    const std::string file = dir.file("Vantro.conf");
    EXPECT_EXIT(
        {
            static SettingsUserDefaults slow(
                file, [](const std::string& path, const std::string& bytes, std::string* why) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    return SettingsFile::write(path, bytes, why);
                });
            slow.setBool("wasShowedHelpView", true);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(SettingsUserDefaults(file).boolForKey("wasShowedHelpView"));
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
