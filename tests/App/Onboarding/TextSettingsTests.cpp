#include <gtest/gtest.h>

#include <QSettings>

#include <filesystem>
#include <fstream>

#include "App/Onboarding/OnboardingTestSupport.h"
#include "App/TextSettings.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

TEST(TextSettings, ValuesAreReadTrimmedAndAMissingFileGivesDefaults) {
    testing::TempDir dir;
    const std::string file = dir.file("Vantro.conf");
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // read.
    std::ofstream(file) << "[General]\nremoteConfigURL=  http://127.0.0.1:8080/config.json  \n";
    EXPECT_EQ(TextSettings::stringValue("remoteConfigURL", file),
              "http://127.0.0.1:8080/config.json");
    EXPECT_EQ(TextSettings::stringValue("termsURL", file), "");
    EXPECT_EQ(TextSettings::stringValue("termsURL", dir.file("absent.conf")), "");
}

TEST(TextSettings, AnUnreadableSettingsFileGivesDefaultsAndSaysSo) {
    testing::TempDir dir;
    const std::string folder = dir.file("Vantro.conf");
    std::filesystem::create_directories(folder);  // a folder where the file should be
    testing::ConsoleCapture console;
    EXPECT_EQ(TextSettings::stringValue("remoteConfigURL", folder), "");
    EXPECT_TRUE(console.contains("is a folder; using the defaults"));
}

TEST(TextSettings, AMalformedSettingsFileGivesDefaults) {
    testing::TempDir dir;
    const std::string file = dir.file("Vantro.conf");
    std::ofstream(file, std::ios::binary) << "[General\n\x01\x02remoteConfigURL=\"http://x\n";
    // The application's user defaults have read the file already.
    QSettings first(QString::fromStdString(file), QSettings::IniFormat);
    (void)first.allKeys();
    // Capturing starts after the first read, so the message has to come from stringValue itself.
    testing::ConsoleCapture console;
    const std::string value = TextSettings::stringValue("remoteConfigURL", file);
    EXPECT_EQ(value, "");
    EXPECT_TRUE(console.contains("is malformed; using the defaults"));
}

}  // namespace
}  // namespace vantro
