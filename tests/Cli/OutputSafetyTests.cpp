#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "RenderRun.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

namespace fs = std::filesystem;
using testing::ClipOptions;
using testing::probe;
using testing::q;
using testing::render;
using testing::TempDir;

// A file that cannot be opened gives an empty string, so comparisons fail without an exception.
std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Asks for the codec of the first video stream, so a leftover text file under a movie's name does
// not pass.
bool isMovie(const std::string& path) {
    return probe(path, "stream=codec_name", "v:0") == "h264";
}

class OutputSafety : public ::testing::Test {
  protected:
    // Runs once for this suite and once more for StoppedRender, which inherits it. Suites run one
    // after another, so the static folder is deleted by one before the next sets it again.
    static void SetUpTestSuite() {
        dir_ = new TempDir();
        ClipOptions o;
        o.seconds = 1.0;
        clip_ = testing::makeClip(*dir_, "clip", o);
    }
    static void TearDownTestSuite() { delete dir_; }
    // Set in the test's own process, from which the render process inherits it. The last argument
    // makes it overwrite the value left by the test before.
    void SetUp() override { setenv("VANTRO_EXPORT_DIR", out_.file("exports").c_str(), 1); }
    // What is in the test folder besides the exports folder.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(out_.path()))
            if (e.path().filename() != "exports")
                names.push_back(e.path().filename().string());
        // Directory order is unspecified; sorting lets the result be compared with a literal list.
        std::sort(names.begin(), names.end());
        return names;
    }
    static TempDir* dir_;
    static std::string clip_;
    // A new fixture object is built for each test, so this folder starts out empty.
    TempDir out_;
};
TempDir* OutputSafety::dir_ = nullptr;
std::string OutputSafety::clip_;

TEST_F(OutputSafety, AnExistingFileIsReplacedOnlyWhenAllowed) {
    std::string movie = out_.file("taken.mov");
    std::ofstream(movie) << "previous";
    auto refused = render(q(clip_) + " -o " + q(movie) + " --quiet");
    EXPECT_EQ(refused.code, 2) << refused.output;
    EXPECT_NE(refused.output.find(movie), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("-y"), std::string::npos) << refused.output;
    EXPECT_EQ(contentOf(movie), "previous");

    for (const char* flag : {"-y", "--overwrite"}) {
        fs::remove(movie);
        // Both spellings start from the same text file, so a movie found afterwards was written by
        // this very run.
        std::ofstream(movie) << "previous";
        auto replaced = render(q(clip_) + " -o " + q(movie) + " --quiet " + flag);
        ASSERT_EQ(replaced.code, 0) << replaced.output;
        EXPECT_TRUE(isMovie(movie)) << flag;
        // Also shows that no temporary file stays beside the output.
        EXPECT_EQ(leftovers(), std::vector<std::string>{"taken.mov"});
    }
}

TEST_F(OutputSafety, AFrameNeverReplacesAnExistingFileEither) {
    std::string png = out_.file("frame.png");
    std::ofstream(png) << "previous";
    auto refused = render(q(clip_) + " -o " + q(png) + " --frame 0.5");
    EXPECT_EQ(refused.code, 2) << refused.output;
    EXPECT_EQ(contentOf(png), "previous");
    auto replaced = render(q(clip_) + " -o " + q(png) + " --frame 0.5 -y");
    ASSERT_EQ(replaced.code, 0) << replaced.output;
    // A PNG file begins with the byte 0x89 followed by the letters PNG, so characters 1 to 3 tell
    // it apart; the old text would give "rev".
    EXPECT_EQ(contentOf(png).substr(1, 3), "PNG");
    EXPECT_EQ(leftovers(), std::vector<std::string>{"frame.png"});
}

// Devices, FIFOs and sockets are refused, whatever -y says, and stay what they were.
TEST_F(OutputSafety, DevicesFifosAndSocketsAreRefusedAndKept) {
    std::string fifo = out_.file("pipe.mov");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::string socketPath = out_.file("sock.mov");
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The address holds a fixed array, so the copy is bounded and zero-terminated, and the path
    // has to fit in it.
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
    // Binding is enough to create the socket's file; nobody needs to listen on it.
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    struct Case {
        std::string path;
        const char* kind;
        // The checks use symlink_status, which does not follow links, so a link put in place of
        // the original would fail them.
        bool (*stillIs)(const fs::path&);
    };
    std::vector<Case> cases{
        {"/dev/null", "a device",
         [](const fs::path& p) { return fs::is_character_file(fs::symlink_status(p)); }},
        {fifo, "a FIFO", [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }},
        {socketPath, "a socket",
         [](const fs::path& p) { return fs::is_socket(fs::symlink_status(p)); }},
    };
    for (const auto& c : cases) {
        for (const char* extra : {"", " -y"}) {
            // The refusal has to come before the output is opened: opening a FIFO for writing
            // normally blocks until a reader appears, and there is none here.
            auto r = render(q(clip_) + " -o " + q(c.path) + " --quiet" + extra);
            EXPECT_EQ(r.code, 2) << c.path << extra << "\n" << r.output;
            EXPECT_NE(r.output.find(c.path + " is " + c.kind), std::string::npos) << r.output;
            EXPECT_TRUE(c.stillIs(c.path)) << c.path;
        }
    }
    ::close(s);
}

TEST_F(OutputSafety, ASymbolicLinkIsFollowedAndItsTargetWrittenInItsOwnFolder) {
    fs::create_directories(out_.file("real"));
    std::string target = out_.file("real/movie.mov");
    std::string link = out_.file("link.mov");
    fs::create_symlink("real/movie.mov", link);  // relative to the link's folder

    // The target does not exist yet: it is created, the link stays a link.
    auto made = render(q(clip_) + " -o " + q(link) + " --quiet");
    ASSERT_EQ(made.code, 0) << made.output;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(isMovie(target));
    // Reads the text stored in the link, so a link rewritten with an absolute path would be
    // noticed.
    EXPECT_EQ(fs::read_symlink(link), "real/movie.mov");

    // Now it exists: refused without -y, replaced in place with it.
    auto refused = render(q(clip_) + " -o " + q(link) + " --quiet --speed 0:1=0.5");
    EXPECT_EQ(refused.code, 2) << refused.output;
    // The refused run asked for half speed, which would give 2 s; a length of 1 s shows that the
    // first movie is still there.
    EXPECT_NEAR(std::stod(probe(target, "format=duration")), 1.0, 0.1);
    auto replaced = render(q(clip_) + " -o " + q(link) + " --quiet --speed 0:1=0.5 -y");
    ASSERT_EQ(replaced.code, 0) << replaced.output;
    EXPECT_TRUE(fs::is_symlink(link));
    // Half speed over the whole clip: 1.0 s / 0.5 = 2.0 s.
    EXPECT_NEAR(std::stod(probe(target, "format=duration")), 2.0, 0.1);
    // Nothing beside the target but the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(out_.file("real")), fs::directory_iterator()),
              1);

    // A link to a device is a device.
    fs::create_symlink("/dev/null", out_.file("null.mov"));
    // The link's own name looks like an ordinary movie, so the kind has to be judged after
    // following it.
    auto device = render(q(clip_) + " -o " + q(out_.file("null.mov")) + " --quiet -y");
    EXPECT_EQ(device.code, 2) << device.output;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(OutputSafety, AFailedWriteSaysWhyOnTheLastLine) {
    // Files may not grow past 64 KiB: the movie cannot be written, as on a full disk.
    std::string movie = out_.file("big.mov");
    // The second argument is put before the command in the shell. An ignored signal stays ignored
    // in the program the shell starts, so crossing the limit makes the write fail with "File too
    // large" instead of ending the process with SIGXFSZ.
    auto r = render(q(clip_) + " -o " + q(movie) + " --quiet", "ulimit -f 64; trap '' XFSZ; ");
    EXPECT_EQ(r.code, 4) << r.output;
    EXPECT_NE(testing::lastLine(r.output).find("File too large"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(movie));
    // is_empty throws if the folder is missing, so this expects the run to have created it and
    // then cleared it.
    EXPECT_TRUE(fs::is_empty(out_.file("exports")));
}

struct SignalCase {
    const char* name;
    int signal;
    int code;
};

// Takes the folders and helpers from OutputSafety and adds the signal as the test parameter.
class StoppedRender : public OutputSafety, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(StoppedRender, RemovesItsTemporaryExportAndLeavesNothingAtTheOutput) {
    ClipOptions o;
    o.seconds = 8.0;
    o.width = 640;
    o.height = 360;
    std::string longClip = testing::makeClip(out_, "long", o);
    std::string movie = out_.file("stopped.mov");
    std::string log = out_.file("log.txt");
    pid_t pid = testing::spawnRender(
        {longClip, "-o", movie, "--quiet", "--speed", "0:1=0.3", "--effect", "0:1=rainbow"}, log);
    ASSERT_GT(pid, 0);
    // Stopped while the export is being written.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool writing = false;
    while (!writing && std::chrono::steady_clock::now() < until) {
        std::error_code ec;
        writing = fs::exists(out_.file("exports"), ec) && !fs::is_empty(out_.file("exports"), ec);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(writing);
    // At once: the export of 26 s of output has only just begun, however loaded the machine.
    ::kill(pid, GetParam().signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), GetParam().code) << contentOf(log);
    EXPECT_NE(contentOf(log).find("nothing was written"), std::string::npos) << contentOf(log);
    EXPECT_FALSE(fs::exists(movie));
    EXPECT_TRUE(fs::is_empty(out_.file("exports")));
    EXPECT_EQ(leftovers(), (std::vector<std::string>{"log.txt", "long.mp4"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedRender,
                         ::testing::Values(SignalCase{"SIGINT", SIGINT, 130},
                                           SignalCase{"SIGTERM", SIGTERM, 143},
                                           SignalCase{"SIGHUP", SIGHUP, 129}),
                         [](const auto& info) { return std::string(info.param.name); });

// A damaged file whose export fails used to crash now and then at exit (a worker thread still
// posting to a main queue that was gone): every run must end with the export-failed code.
TEST_F(OutputSafety, ADamagedInputEndsWithItsExitCodeEveryTime) {
    ClipOptions o;
    o.seconds = 2.0;
    o.container = "mkv";
    std::string mkv = testing::makeClip(out_, "damaged", o);
    // Wiped in the middle: the file still ends at its end, so its length stands, but the picture
    // and the sound break off early and the export fails. (A file merely cut short lasts what it
    // still holds, and saves.)
    {
        std::fstream file(mkv, std::ios::in | std::ios::out | std::ios::binary);
        const auto size = static_cast<std::streamoff>(fs::file_size(mkv));
        file.seekp(size * 3 / 10);
        const std::string zeros(static_cast<size_t>(size * 4 / 10), '\0');
        file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    std::map<int, int> codes;
    for (int i = 0; i < 20; ++i) {
        std::string movie = out_.file("damaged-" + std::to_string(i) + ".mov");
        ++codes[render(q(mkv) + " -o " + q(movie) + " --quiet").code];
        EXPECT_FALSE(fs::exists(movie));
    }
    EXPECT_EQ(codes, (std::map<int, int>{{4, 20}}));
}

TEST_F(OutputSafety, MusicWithoutSoundIsRefusedBeforeRendering) {
    ClipOptions o;
    o.audio = false;
    std::string silent = testing::makeClip(out_, "silent", o);
    std::string movie = out_.file("with-music.mov");
    // One file is a real video without an audio track and the other is plain text with a music
    // extension; both have to get the same message.
    for (const std::string& music : {silent, testing::makeTextFile(out_, "notes.mp3")}) {
        auto r = render(q(clip_) + " -o " + q(movie) + " --quiet --music " + q(music));
        EXPECT_EQ(r.code, 2) << r.output;
        EXPECT_NE(testing::lastLine(r.output).find(music + " holds no sound"), std::string::npos)
            << r.output;
        EXPECT_FALSE(fs::exists(movie));
        // A refusal before rendering may come before the exports folder is made, so its absence is
        // accepted too.
        EXPECT_TRUE(!fs::exists(out_.file("exports")) || fs::is_empty(out_.file("exports")));
    }
}

TEST_F(OutputSafety, BlanksAroundANumberAreAcceptedOnEitherSide) {
    for (const char* factor : {"0.5", " 0.5", "0.5 ", " 0.5\t"}) {
        std::string movie = out_.file("blanks.mov");
        // The double quotes keep the blanks and the tab inside one shell argument. The four rounds
        // share one output name, hence -y.
        auto r = render(q(clip_) + " -o " + q(movie) + " --quiet -y --speed \"0:1=" + factor +
                        "\" --video-volume \"" + factor + "\"");
        ASSERT_EQ(r.code, 0) << "[" << factor << "] " << r.output;
        // The doubled length proves that the factor was read as 0.5 and not merely tolerated.
        EXPECT_NEAR(std::stod(probe(movie, "format=duration")), 2.0, 0.1) << factor;
    }
}

TEST_F(OutputSafety, HugeTimesAreWrittenShortInMessages) {
    auto r = render(q(clip_) + " -o " + q(out_.file("f.png")) + " --frame 1e308");
    EXPECT_EQ(r.code, 2) << r.output;
    std::string line = testing::lastLine(r.output);
    EXPECT_NE(line.find("1e+308 s is past the end of the 1.000 s movie"), std::string::npos)
        << line;
    // In plain decimal notation 1e308 alone takes 309 digits, so this limit fails if the message
    // stops using the exponent form.
    EXPECT_LT(line.size(), 100u);
}

TEST_F(OutputSafety, QuietSilencesTheConsoleButNotTheReason) {
    auto loud = render(q(clip_) + " -o " + q(out_.file("loud.mov")));
    ASSERT_EQ(loud.code, 0) << loud.output;
    EXPECT_NE(loud.output.find("Video saved as " + out_.file("loud.mov")), std::string::npos)
        << loud.output;
    auto quiet = render(q(clip_) + " -o " + q(out_.file("quiet.mov")) + " --quiet");
    ASSERT_EQ(quiet.code, 0) << quiet.output;
    EXPECT_EQ(quiet.output, "");
    auto failed = render(q(clip_) + " -o /proc/vantro-quiet.mov --quiet");
    EXPECT_EQ(failed.code, 4);
    EXPECT_NE(testing::lastLine(failed.output).find("vantro-render:"), std::string::npos);
}

}  // namespace
}  // namespace vantro
