#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <string>

#include "EditorFixture.h"
#include "Engine/VideoCompositor.h"
#include "Flows/Common/AppDialog.h"
#include "Flows/RedactorScreen/Controller/MessageView.h"

namespace vantro::test {
namespace {

// A file of sound only, as the user might open it in place of a video.
std::string makeSoundFile(EditorFixture& f, const std::string& name, const std::string& extra) {
    const std::string path = f.dir.file(name);
    const std::string cmd =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:duration=1.5 " + extra +
        " \"" + path + "\"";
    return vantro::testing::runCommand(cmd) == 0 ? path : std::string();
}

AppDialog* question(EditorFixture& f) {
    for (auto* dialog : f.screen->findChildren<AppDialog*>("musicInsteadQuestion")) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

QPushButton* buttonNamed(AppDialog* dialog, const QString& text) {
    for (QPushButton* b : dialog->buttons()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

TEST(SoundFileAsVideo, WithAVideoOpenItIsOfferedAsItsMusic) {
    struct Case {
        const char* name;
        const char* extra;  // ffmpeg options before the output
    };
    // The MP3 carries a cover image: a picture stream that is no video.
    for (const Case& c : {Case{"walk.wav", ""}, Case{"walk.m4a", "-c:a aac"},
                          Case{"cover.mp3",
                               "-f lavfi -i color=c=red:s=64x64:d=1 -map 0:a -map 1:v -frames:v 1 "
                               "-c:v mjpeg -disposition:v attached_pic -c:a libmp3lame"}}) {
        SCOPED_TRACE(c.name);
        EditorFixture f;
        f.defaults->setBool(RedactorScreen::kWasShowedHelpViewKey, true);
        ASSERT_TRUE(f.open(f.clip("picture")));
        const auto video = f.hub().videoAsset.value();
        const std::string sound = makeSoundFile(f, c.name, c.extra);
        ASSERT_FALSE(sound.empty());

        // Declined first (Esc), then accepted.
        f.screen->openFile(sound);
        ASSERT_TRUE(waitUntil([&] { return question(f) != nullptr; }));
        AppDialog* ask = question(f);
        EXPECT_TRUE(ask->titleLabel()->text().contains(c.name));
        EXPECT_LE(ask->card()->width(), f.screen->width());
        EXPECT_TRUE(ask->geometry().contains(ask->card()->geometry()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return question(f) == nullptr; }));
        spinFor(100);
        EXPECT_FALSE(f.session->videoCompositor->musicURL().has_value());
        EXPECT_EQ(f.hub().videoAsset.value(), video);

        f.screen->openFile(sound);
        ASSERT_TRUE(waitUntil([&] { return question(f) != nullptr; }));
        QPushButton* use = buttonNamed(question(f), "Use as music");
        ASSERT_NE(use, nullptr);
        EXPECT_TRUE(use->hasFocus());
        use->click();
        ASSERT_TRUE(waitUntil([&] {
            const auto& music = f.session->videoCompositor->musicURL();
            return music && *music == sound;
        }));
        EXPECT_EQ(f.hub().videoAsset.value(), video);  // the same video, now with the music
        EXPECT_EQ(f.hub().currentTabItem.value(), ToolType::music);
        EXPECT_TRUE(f.consoleSaid("The picked file " + sound + " holds sound but no picture"));
    }
}

TEST(SoundFileAsVideo, WithoutAVideoItSaysAVideoComesFirst) {
    EditorFixture f;
    const std::string sound = makeSoundFile(f, "alone.wav", "");
    ASSERT_FALSE(sound.empty());
    f.screen->openFile(sound);
    ASSERT_TRUE(waitUntil([&] { return f.screen->messageView()->isVisible(); }));
    const QString note = f.screen->messageView()->text();
    EXPECT_TRUE(note.contains("alone.wav")) << note.toStdString();
    EXPECT_TRUE(note.contains("Open a video first")) << note.toStdString();
    spinFor(100);
    EXPECT_EQ(question(f), nullptr);
    EXPECT_EQ(f.hub().videoAsset.value(), nullptr);
    EXPECT_FALSE(f.session->videoCompositor->musicURL().has_value());
}

}  // namespace
}  // namespace vantro::test
