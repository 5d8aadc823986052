#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Core/PublishFile.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

namespace fs = std::filesystem;

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int noLink(const char*, const char*) {
    errno = EPERM;  // what vfat and exFAT answer
    return -1;
}

int noRenameFlags(const char*, const char*) {
    errno = EINVAL;  // a file system that knows no rename flags
    return -1;
}

// Stands for a file system by the calls it lacks, restoring the real ones afterwards.
struct FileSystem {
    explicit FileSystem(PublishFile::Calls calls) : saved(PublishFile::calls()) {
        PublishFile::calls() = calls;
    }
    ~FileSystem() { PublishFile::calls() = saved; }
    PublishFile::Calls saved;
};

// On every kind of file system the finished file gets its name and the temporary name goes, and a
// name that is taken is never replaced.
TEST(PublishFile, NamesTheFileWithoutEverReplacingOneOnFileSystemsWithAndWithoutLinks) {
    const PublishFile::Calls real = PublishFile::calls();
    struct Case {
        const char* name;
        PublishFile::Calls calls;
    };
    const Case cases[] = {
        {"hard links", real},
        {"no hard links (vfat)", {noLink, real.renameNoReplace}},
        {"neither links nor rename flags", {noLink, noRenameFlags}},
    };
    for (const Case& c : cases) {
        FileSystem fileSystem(c.calls);
        testing::TempDir dir;
        const std::string temporary = dir.file(".movie.partial");
        const std::string target = dir.file("movie.mov");
        std::ofstream(temporary, std::ios::binary) << "the finished movie";
        auto result = PublishFile::publish(temporary, target);
        EXPECT_TRUE(result.ok()) << c.name << ": " << result.error;
        EXPECT_EQ(contentOf(target), "the finished movie") << c.name;
        EXPECT_FALSE(fs::exists(temporary)) << c.name;

        // The name is taken now: the second file is refused and the first kept whole.
        std::ofstream(temporary, std::ios::binary) << "another movie";
        result = PublishFile::publish(temporary, target);
        EXPECT_EQ(result.outcome, PublishFile::Outcome::taken) << c.name;
        EXPECT_NE(result.error.find("already exists"), std::string::npos) << c.name;
        EXPECT_EQ(contentOf(target), "the finished movie") << c.name;
        EXPECT_EQ(contentOf(temporary), "another movie") << c.name;
    }
}

TEST(PublishFile, AFailureOtherThanAMissingFeatureIsReportedAndLeavesNoName) {
    testing::TempDir dir;
    const std::string target = dir.file("missing-folder/movie.mov");
    auto result = PublishFile::publish(dir.file("absent.partial"), target);
    EXPECT_EQ(result.outcome, PublishFile::Outcome::failed);
    EXPECT_FALSE(result.error.empty());
    EXPECT_FALSE(fs::exists(target));
}

}  // namespace
}  // namespace vantro
