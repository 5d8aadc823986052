#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QString>

#include <filesystem>
#include <string>

#include "E2e/WindowSearch.h"
#include "E2e/XServer.h"
#include "Platform/SettingsUserDefaults.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

namespace fs = std::filesystem;
using vantro::testing::commandOutput;
using vantro::testing::runCommand;
using vantro::testing::TempDir;

// The editor's save button, in points of the 390 × 844 screen.
constexpr double kSaveSide = 48;
constexpr double kScreenHeight = 844;

QRect rectOf(const QJsonValue& value) {
    const QJsonArray r = value.toArray();
    return QRect(r.at(0).toInt(), r.at(1).toInt(), r.at(2).toInt(), r.at(3).toInt());
}

std::string describe(const QJsonObject& control) {
    const QRect r = rectOf(control["rect"]);
    return control["role"].toString().toStdString() + " \"" +
           control["name"].toString().toStdString() + "\" at " + std::to_string(r.x()) + "," +
           std::to_string(r.y()) + " " + std::to_string(r.width()) + "×" +
           std::to_string(r.height());
}

// A screen reader (through AT-SPI, on a bus of the test's own) finds the running editor's
// controls inside its window, each named and where it is drawn (the window scaled down to fit
// a 1366 × 768 desktop), and Tab moves the focus it is told of from control to control.
TEST(ScreenReaderTest, FindsTheEditorsControlsWhereTheyAreDrawnAndFollowsTab) {
    const std::string probe =
        (fs::path(VANTRO_SOURCE_DIR) / "tests" / "E2e" / "ScreenReaderProbe.py").string();
    if (runCommand("command -v dbus-run-session xdotool Xvfb >/dev/null && "
                   "test -x /usr/libexec/at-spi-bus-launcher && /usr/bin/python3 -c "
                   "\"import gi; gi.require_version('Atspi', '2.0')\" 2>/dev/null") != 0)
        GTEST_SKIP()
            << "dbus-run-session, at-spi2-core, python3-pyatspi, xdotool or Xvfb is missing";
    e2e::XServer x("1366x768x24");
    ASSERT_TRUE(x.ok()) << "Xvfb could not start on any free display";
    TempDir dir;
    vantro::testing::ClipOptions clipOptions;
    clipOptions.seconds = 2.0;
    const std::string clip = vantro::testing::makeClip(dir, "reader-clip", clipOptions);
    const fs::path config = dir.path() / "config";
    fs::create_directories(config / "Vantro");
    {
        SettingsUserDefaults defaults((config / "Vantro" / "Vantro.conf").string());
        defaults.setBool("wasShowedHelpView", true);
        defaults.setBool("wasShowedOnboardingKey", true);
    }
    std::string command = "env";
    for (const std::string& e :
         e2e::editorEnvironment(x.display(), config, dir.path(), dir.path() / "exports"))
        command += " '" + e + "'";
    command += " dbus-run-session -- /usr/bin/python3 '" + probe + "' --vantro '" +
               VANTRO_APP_BINARY + "' --clip '" + clip + "' --tabs 4 2>/dev/null";
    const std::string out = commandOutput(command);
    const QJsonObject found = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
    ASSERT_FALSE(found.isEmpty()) << "the probe said nothing: " << out;
    ASSERT_FALSE(found.contains("error")) << found["error"].toString().toStdString();

    const QRect window = rectOf(found["window"]);
    ASSERT_FALSE(window.isEmpty());
    EXPECT_TRUE(QRect(0, 0, 1366, 768).contains(window));
    const double scale = window.height() / kScreenHeight;
    EXPECT_LT(scale, 0.95) << "the window was not scaled down";
    const QRect inside = window.adjusted(-1, -1, 1, 1);

    bool sawSave = false;
    const QJsonArray controls = found["controls"].toArray();
    EXPECT_GE(controls.size(), 6);
    for (const QJsonValue& value : controls) {
        const QJsonObject control = value.toObject();
        EXPECT_FALSE(control["name"].toString().trimmed().isEmpty()) << describe(control);
        EXPECT_TRUE(inside.contains(rectOf(control["rect"]))) << describe(control);
        if (control["name"].toString() == "Save" && control["role"].toString() == "push button") {
            sawSave = true;
            EXPECT_NEAR(rectOf(control["rect"]).width(), kSaveSide * scale, 2.0)
                << describe(control);
        }
    }
    EXPECT_TRUE(sawSave) << "no \"Save\" button found";

    // Each Tab names the control it reached: one of those found, another than before.
    const QJsonArray focus = found["focus"].toArray();
    ASSERT_EQ(focus.size(), 4);
    QString previous;
    for (qsizetype i = 0; i < focus.size(); ++i) {
        ASSERT_TRUE(focus.at(i).isObject()) << "no focus event after Tab " << i + 1;
        const QJsonObject focused = focus.at(i).toObject();
        EXPECT_TRUE(std::any_of(controls.begin(), controls.end(), [&](const QJsonValue& c) {
            return c.toObject()["name"] == focused["name"] &&
                   c.toObject()["role"] == focused["role"];
        })) << describe(focused);
        EXPECT_TRUE(inside.contains(rectOf(focused["rect"]))) << describe(focused);
        EXPECT_NE(focused["name"].toString(), previous) << "Tab " << i + 1 << " stayed";
        previous = focused["name"].toString();
    }
}

}  // namespace
}  // namespace vantro
