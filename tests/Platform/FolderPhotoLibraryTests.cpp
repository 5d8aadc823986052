#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "Core/PublishFile.h"
#include "Platform/FolderFileCopy.h"
#include "Platform/FolderPhotoLibrary.h"
#include "Platform/SettingsUserDefaults.h"
#include "support/ScopedEnv.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeText(const std::string& path, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the next line runs. Earlier content is truncated.
    std::ofstream(path, std::ios::binary) << text;
}

// Answers inside the call itself, so tests can check the outcome without waiting. The counter
// shows whether a stored answer was used instead of asking.
class CountingPrompt final : public PhotoLibraryPermissionPrompt {
  public:
    explicit CountingPrompt(bool grant) : grant_(grant) {}
    void askAddOnlyAccess(std::function<void(bool)> answer) override {
        ++asked;
        answer(grant_);
    }
    int asked = 0;

  private:
    bool grant_;
};

struct Library {
    // Declared first because the settings path below is built from it; members are initialised in
    // this order and destroyed in reverse.
    testing::TempDir dir;
    std::shared_ptr<UserDefaults> defaults =
        std::make_shared<SettingsUserDefaults>(dir.file("settings.ini"));
    std::shared_ptr<CountingPrompt> prompt;
    std::shared_ptr<FolderPhotoLibrary> library;

    explicit Library(bool grant = true) : prompt(std::make_shared<CountingPrompt>(grant)) {
        library = std::make_shared<FolderPhotoLibrary>(dir.file("Videos/Vantro"), defaults, prompt);
    }
};

TEST(FolderPhotoLibrary, AsksOnceAndKeepsTheAnswer) {
    Library l;
    EXPECT_EQ(l.library->authorizationStatusForAddOnly(),
              PhotoLibraryAuthorizationStatus::notDetermined);
    std::vector<PhotoLibraryAuthorizationStatus> answers;
    auto record = [&](PhotoLibraryAuthorizationStatus s) { answers.push_back(s); };
    l.library->requestAuthorizationForAddOnly(record);
    // The second request is answered from the stored decision: the callback still runs, but the
    // prompt does not.
    l.library->requestAuthorizationForAddOnly(record);
    EXPECT_EQ(l.prompt->asked, 1);
    EXPECT_EQ(answers, (std::vector<PhotoLibraryAuthorizationStatus>(
                           2, PhotoLibraryAuthorizationStatus::authorized)));
    // A new library over the same settings remembers.
    FolderPhotoLibrary again(l.dir.file("x"), l.defaults, nullptr);
    EXPECT_EQ(again.authorizationStatusForAddOnly(), PhotoLibraryAuthorizationStatus::authorized);
}

TEST(FolderPhotoLibrary, ARefusalIsKept) {
    Library l(false);
    // An empty callback is allowed here, and the answer is stored all the same.
    l.library->requestAuthorizationForAddOnly({});
    EXPECT_EQ(l.library->authorizationStatusForAddOnly(), PhotoLibraryAuthorizationStatus::denied);
    l.library->requestAuthorizationForAddOnly({});
    EXPECT_EQ(l.prompt->asked, 1);
}

TEST(FolderPhotoLibrary, CopiesUnderNewNamesAndNeverOverwrites) {
    Library l;
    std::string movie = l.dir.file("export.mov");
    writeText(movie, "first movie");
    std::string a, b, error;
    ASSERT_TRUE(l.library->addVideoNow(movie, &a, &error)) << error;
    // The same source path is reused with new content, so a target name taken from the source
    // alone would overwrite the first copy.
    writeText(movie, "second movie");
    ASSERT_TRUE(l.library->addVideoNow(movie, &b, &error)) << error;
    EXPECT_NE(a, b);
    EXPECT_EQ(readAll(a), "first movie");
    EXPECT_EQ(readAll(b), "second movie");
    EXPECT_TRUE(fs::exists(movie));  // the export itself stays
    int files = 0;
    for (const auto& e : fs::directory_iterator(l.dir.file("Videos/Vantro"))) {
        EXPECT_EQ(e.path().extension(), ".mov") << e.path();  // no temporary left over
        ++files;
    }
    EXPECT_EQ(files, 2);
}

// A copy killed midway leaves its hidden temporary; the next start removes it, but never one a
// running copy holds, nor one just made.
TEST(FolderFileCopy, AbandonedTemporariesGoAndHeldOrFreshOnesStay) {
    testing::TempDir dir;
    const std::string folder = dir.file("library");
    fs::create_directories(folder);
    const std::string abandoned = folder + "/.vantro-1.partial",
                      held = folder + "/.vantro-2.partial", fresh = folder + "/.vantro-3.partial",
                      movie = folder + "/Vantro 1.mov";
    for (const auto& p : {abandoned, held, fresh, movie})
        writeText(p, "some bytes");
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    for (const auto& p : {abandoned, held, movie})
        fs::last_write_time(p, old);
    const int lock = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    EXPECT_EQ(FolderFileCopy::removeAbandonedTemporaries(folder), 1);
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(movie));
    ::close(lock);
}

// On a file system without hard links (vfat, exFAT) saves still work and still never replace.
TEST(FolderPhotoLibrary, CopiesWithoutHardLinksAndStillNeverOverwrites) {
    const PublishFile::Calls real = PublishFile::calls();
    PublishFile::calls().link = [](const char*, const char*) {
        errno = EPERM;
        return -1;
    };
    Library l;
    std::string movie = l.dir.file("export.mov");
    std::string a, b, error;
    writeText(movie, "first movie");
    const bool first = l.library->addVideoNow(movie, &a, &error);
    writeText(movie, "second movie");
    const bool second = l.library->addVideoNow(movie, &b, &error);
    PublishFile::calls() = real;
    ASSERT_TRUE(first && second) << error;
    EXPECT_NE(a, b);
    EXPECT_EQ(readAll(a), "first movie");
    EXPECT_EQ(readAll(b), "second movie");
    EXPECT_EQ(std::distance(fs::directory_iterator(l.dir.file("Videos/Vantro")),
                            fs::directory_iterator()),
              2);
}

TEST(FolderPhotoLibrary, AMissingFileFailsAndLeavesNothing) {
    Library l;
    std::mutex m;
    std::condition_variable cv;
    std::optional<std::pair<bool, std::string>> outcome;
    l.library->addVideo(l.dir.file("gone.mov"),
                        [&](bool ok, const std::string& error, const std::string&) {
                            std::lock_guard lock(m);
                            outcome = {ok, error};
                            cv.notify_all();
                        });
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return outcome.has_value(); }));
    EXPECT_FALSE(outcome->first);
    EXPECT_NE(outcome->second.find("gone.mov"), std::string::npos);
    auto folder = l.dir.file("Videos/Vantro");
    EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder));
}

// A regular file in the parent position makes creating the folder impossible whatever rights the
// user has, so the test does not depend on permissions.
TEST(FolderPhotoLibrary, AFolderThatCannotBeMadeFails) {
    testing::TempDir dir;
    writeText(dir.file("blocker"), "a file where the folder should be");
    FolderPhotoLibrary library(dir.file("blocker/Vantro"), nullptr, nullptr);
    writeText(dir.file("m.mov"), "movie");
    std::string path, error;
    EXPECT_FALSE(library.addVideoNow(dir.file("m.mov"), &path, &error));
    EXPECT_FALSE(error.empty());
}

TEST(FolderPhotoLibrary, TheDefaultFolderFollowsTheUserDirsFile) {
    testing::TempDir dir;
    testing::ScopedEnv home("HOME", dir.path().string());
    testing::ScopedEnv configHome("XDG_CONFIG_HOME", dir.file("config"));
    // No user-dirs file exists yet, so the folder falls back to Videos under HOME.
    EXPECT_EQ(FolderPhotoLibrary::defaultFolder(), dir.file("Videos") + "/Vantro");
    fs::create_directories(dir.file("config"));
    writeText(dir.file("config/user-dirs.dirs"),
              "# written by xdg-user-dirs-update\nXDG_VIDEOS_DIR=\"$HOME/Filme\"\n");
    // The file is read on each call: the same function now returns the new folder, with $HOME
    // expanded to the temporary directory.
    EXPECT_EQ(FolderPhotoLibrary::defaultFolder(), dir.file("Filme") + "/Vantro");
    SettingsUserDefaults defaults(dir.file("s.ini"));
    // The folder is stored as an array of one string. It is used as it stands, without the Vantro
    // subfolder being appended.
    defaults.setArray(FolderPhotoLibrary::kFolderKey, {DefaultsValue(std::string("/srv/movies"))});
    EXPECT_EQ(FolderPhotoLibrary::folderFromSettings(defaults), "/srv/movies");
}

TEST(FolderFileCopy, ReplacingPutsTheWholeFileInPlace) {
    testing::TempDir dir;
    // 3 << 20 is 3,145,728 bytes, and the size check below would reveal a copy cut short.
    writeText(dir.file("a"), std::string(3 << 20, 'x'));
    writeText(dir.file("out.mov"), "old");
    auto result = FolderFileCopy::copyReplacing(dir.file("a"), dir.file("out.mov"));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(fs::file_size(dir.file("out.mov")), 3u << 20);
    // Just the source and the target remain, so no temporary file was left beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// The source is missing, so the old target must survive: it may not be removed or truncated before
// the copy has succeeded.
TEST(FolderFileCopy, AFailedCopyLeavesTheTargetAlone) {
    testing::TempDir dir;
    writeText(dir.file("out.mov"), "old");
    auto result = FolderFileCopy::copyReplacing(dir.file("missing"), dir.file("out.mov"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(readAll(dir.file("out.mov")), "old");
}

}  // namespace
}  // namespace vantro
