#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/TestMedia.h"

namespace vantro {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The installed program draws its tour as the screens look: its clips need the codecs, which the
// program loads as a module of its own rather than linking them in as the in-process tests do.
TEST(TourProgram, EveryStateReachesItsMomentInTheRealProgram) {
    TempDir dir;
    const std::string log = dir.file("tour.log");
    // In the sanitizer build: no leak check at exit (what is left belongs to D-Bus and the
    // unloaded Qt plugins), and no check of delete's size, which Qt WebEngine's own Chromium
    // trips when the terms page goes; every other memory error still ends the program.
    const std::string cmd =
        "QT_QPA_PLATFORM=offscreen "
        "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0 "
        "XDG_DATA_HOME=\"" +
        dir.file("data") + "\" XDG_CONFIG_HOME=\"" + dir.file("config") + "\" \"" +
        std::string(VANTRO_APP_BINARY) + "\" --tour \"" + dir.file("tour") +
        "\" --screen 320x568 >\"" + log + "\" 2>&1";
    EXPECT_EQ(testing::runCommand(cmd), 0) << cmd;
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("did not reach its moment"), std::string::npos) << text.str();
    for (const char* state : {"editor.png", "speed-stroke-held.png", "saved.png"})
        EXPECT_TRUE(fs::exists(fs::path(dir.file("tour")) / state)) << state;
}

}  // namespace
}  // namespace vantro
