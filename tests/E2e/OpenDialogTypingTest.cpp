#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "E2e/EditorLaunch.h"
#include "E2e/WindowSearch.h"
#include "E2e/XServer.h"
#include "Platform/SettingsUserDefaults.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

namespace fs = std::filesystem;
using e2e::findWindow;
using vantro::testing::commandOutput;
using vantro::testing::TempDir;

constexpr int kScreenWidth = 1366, kScreenHeight = 768;

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool overlaps(const Box& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
};

Box geometryOf(const std::string& display, const std::string& window) {
    auto values = e2e::windowGeometry(display, window);
    return {values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
}

// The program's windows the X server shows (mapped), by id.
std::vector<std::string> shownWindows(const std::string& display) {
    std::istringstream ids(commandOutput(
        "DISPLAY=" + display + " xdotool search --onlyvisible --class vantro 2>/dev/null"));
    std::vector<std::string> found;
    for (std::string id; std::getline(ids, id);) {
        if (!e2e::trimmed(id).empty())
            found.push_back(e2e::trimmed(id));
    }
    return found;
}

// The shown windows other than WINDOW that cover part of BOX.
std::vector<std::string> windowsOver(const std::string& display, const std::string& window,
                                     const Box& box) {
    std::vector<std::string> over;
    for (const std::string& id : shownWindows(display)) {
        if (std::stoul(id) != std::stoul(window) && geometryOf(display, id).overlaps(box))
            over.push_back(id);
    }
    return over;
}

// The screen's pixels in BOX as RGB rows, read from the X server.
std::string pixelsIn(const std::string& display, const Box& box) {
    return commandOutput("ffmpeg -loglevel error -f x11grab -video_size " +
                         std::to_string(box.width) + "x" + std::to_string(box.height) + " -i " +
                         display + "+" + std::to_string(box.x) + "," + std::to_string(box.y) +
                         " -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
}

// Share of the pixels that differ between two pictures of one size (a white list over the
// editor's light grey differs by 13 a channel; the same screen drawn again by none).
double changedShare(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.empty())
        return 1.0;
    size_t changed = 0;
    for (size_t i = 0; i + 2 < a.size(); i += 3) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(int(static_cast<unsigned char>(a[i + c])) -
                         int(static_cast<unsigned char>(b[i + c]))) > 6) {
                ++changed;
                break;
            }
        }
    }
    return static_cast<double>(changed) / static_cast<double>(a.size() / 3);
}

// A path typed into the open dialog, with real keys, brings up the file-name completer's list (a
// window of its own, over the editor's dial); once the file is taken from it and opened, no list
// is left on the screen, and the dial looks as it did before the dialog.
TEST(OpenDialogTyping, NoFileNameListStaysOverTheDialAfterATypedPath) {
    e2e::XServer x("1366x768x24");
    ASSERT_TRUE(x.ok()) << "Xvfb could not start on any free display";
    TempDir dir;
    vantro::testing::ClipOptions clipOptions;
    clipOptions.seconds = 2.0;
    const std::string first = vantro::testing::makeClip(dir, "first-clip", clipOptions);
    const fs::path videos = dir.path() / "videos";
    fs::create_directories(videos);
    fs::copy_file(first, videos / "typed-clip.mp4");
    const fs::path config = dir.path() / "config";
    e2e::writeLaterLaunchSettings(config, dir.path() / "library");
    {
        SettingsUserDefaults defaults((config / "Vantro" / "Vantro.conf").string());
        defaults.setArray("lastVideoFolder", {DefaultsValue(videos.string())});
    }
    e2e::Process app(
        {VANTRO_APP_BINARY, "--open", first},
        e2e::editorEnvironment(x.display(), config, dir.path(), dir.path() / "exports"));
    ASSERT_TRUE(app.started());
    const std::string window = findWindow(x.display(), "first-clip.mp4", 20);
    ASSERT_FALSE(window.empty()) << "the editor window with the clip never appeared";
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const Box frame = geometryOf(x.display(), window);
    ASSERT_GT(frame.height, 0);
    ASSERT_LE(frame.y + frame.height, kScreenHeight);
    ASSERT_LE(frame.x + frame.width, kScreenWidth);
    // The dial and the tabs: the bottom third of the 844-point screen, drawn scaled.
    const double scale = static_cast<double>(frame.height) / 844;
    const Box dial{frame.x, frame.y + static_cast<int>(560 * scale), frame.width,
                   static_cast<int>(200 * scale)};
    const std::string dialBefore = pixelsIn(x.display(), dial);
    ASSERT_FALSE(dialBefore.empty()) << "no picture of the screen";

    const std::string xdo = "DISPLAY=" + x.display() + " xdotool ";
    vantro::testing::runCommand(xdo + "windowfocus " + window);
    vantro::testing::runCommand(xdo + "key --window " + window + " ctrl+o");
    const std::string dialog = findWindow(x.display(), "^Open a video$", 20);
    ASSERT_FALSE(dialog.empty()) << "Ctrl+O opened no dialog";
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    vantro::testing::runCommand(xdo + "windowfocus " + dialog);
    // Typed as a user types, key by key: the list comes up under the name field.
    vantro::testing::runCommand(xdo + "type --delay 60 '" + (videos / "typ").string() + "'");
    std::string list;
    for (int i = 0; i < 100 && list.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (const std::string& id : shownWindows(x.display())) {
            if (std::stoul(id) != std::stoul(window) && std::stoul(id) != std::stoul(dialog))
                list = id;
        }
    }
    ASSERT_FALSE(list.empty()) << "the completer's list never came up";
    EXPECT_TRUE(geometryOf(x.display(), list).overlaps(dial))
        << "the list lies over the dial, where a stale one would be seen";

    // The name taken from the list, then Enter opens it.
    vantro::testing::runCommand(xdo + "key Down");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    vantro::testing::runCommand(xdo + "key Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    vantro::testing::runCommand(xdo + "key Return");
    ASSERT_FALSE(findWindow(x.display(), "typed-clip.mp4", 20).empty())
        << "the typed file was not opened";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    const std::vector<std::string> left = windowsOver(x.display(), window, dial);
    EXPECT_TRUE(left.empty()) << left.size() << " window(s) left over the dial, the first "
                              << (left.empty() ? "" : left.front());
    const double changed = changedShare(dialBefore, pixelsIn(x.display(), dial));
    EXPECT_LT(changed, 0.01) << "the dial's part of the screen changed: " << changed;
}

}  // namespace
}  // namespace vantro
