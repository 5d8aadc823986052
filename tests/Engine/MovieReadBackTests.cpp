#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "Engine/MovieReadBack.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

// The first FRACTION of a file's bytes: a movie whose writing stopped part of the way.
std::string cutShort(const testing::TempDir& dir, const std::string& path, double fraction) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    const std::string cut = dir.file("cut-" + std::to_string(fraction) + ".mov");
    std::ofstream(cut, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size() * fraction));
    return cut;
}

TEST(MovieReadBack, OnlyAWholeMovieOfTheExpectedLengthReadsBack) {
    testing::TempDir dir;
    testing::ClipOptions o;
    o.seconds = 3;
    o.container = "mov";
    const std::string movie = testing::makeClip(dir, "whole", o);
    // The header first, as the export writes it: a cut file still opens with its full length.
    const std::string faststart = dir.file("faststart.mov");
    ASSERT_EQ(testing::runCommand("ffmpeg -nostdin -loglevel error -y -i \"" + movie +
                                  "\" -c copy -movflags +faststart \"" + faststart + "\""),
              0);
    const std::string song = dir.file("song.m4a");
    ASSERT_EQ(testing::runCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                                  "sine=frequency=330:duration=3 -c:a aac \"" +
                                  song + "\""),
              0);
    struct Case {
        const char* name;
        std::string path;
        double expectedSeconds;
        bool readsBack;
    };
    const Case cases[] = {
        {"the whole movie", faststart, 3.0, true},
        {"a frame's rounding", faststart, 3.0 + 1.0 / 30, true},
        {"shorter than the composition", faststart, 5.0, false},
        {"cut at two thirds", cutShort(dir, faststart, 2.0 / 3), 3.0, false},
        {"a sound file", song, 3.0, false},
        {"text", testing::makeTextFile(dir, "notes.mov"), 3.0, false},
        {"no file", dir.file("missing.mov"), 3.0, false},
    };
    for (const Case& c : cases) {
        const auto fault =
            movieReadBackFault(c.path, MediaTime::makeWithSeconds(c.expectedSeconds, 600));
        EXPECT_EQ(!fault, c.readsBack) << c.name << ": " << fault.value_or("reads back");
    }
}

}  // namespace
}  // namespace vantro
