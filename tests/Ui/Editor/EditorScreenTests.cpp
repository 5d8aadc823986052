#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>

#include <filesystem>
#include <fstream>

#include "Core/RedactorMediator.h"
#include "Engine/VideoCompositor.h"
#include "Flows/MusicList/Controller/MusicListScreen.h"
#include "Flows/Onboarding/PaggingViewController.h"
#include "Flows/Onboarding/PaggingViewControllerModelImpl.h"
#include "Flows/RedactorScreen/Controller/MessageView.h"
#include "Flows/RedactorScreen/Views/AddVideo/AddVideoView.h"
#include "Flows/RedactorScreen/Views/AddVideo/AddVideoViewModel.h"
#include "Flows/RedactorScreen/Views/BottomControls/BottomControlsView.h"
#include "Flows/RedactorScreen/Views/BottomControls/UndoButton.h"
#include "Flows/RedactorScreen/Views/CustomTabBar/CustomTabBar.h"
#include "Flows/RedactorScreen/Views/CustomTabBar/TabBarControls/CommonTabBarControl.h"
#include "Flows/RedactorScreen/Views/Effect/EffectView.h"
#include "Flows/RedactorScreen/Views/ExportSheet/ExportSheetView.h"
#include "Flows/RedactorScreen/Views/Help/HelpView.h"
#include "Flows/RedactorScreen/Views/NavBar/NavBarView.h"
#include "Flows/RedactorScreen/Views/Player/PlayerView.h"
#include "Flows/RedactorScreen/Views/Save/SaveView.h"
#include "Flows/RedactorScreen/Views/Spinner/SpinnerView.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineLayer.h"
#include "Ui/Editor/EditorFixture.h"

namespace vantro {
namespace {

using test::EditorFixture;
using test::spinFor;
using test::waitUntil;

// Compares the four numbers separately, so a failure shows which one is off and for which case.
// The margin of 0.06 points absorbs fractions but not a shift of a whole point.
void expectRect(const QRectF& actual, const QRectF& expected, const char* what) {
    EXPECT_NEAR(actual.x(), expected.x(), 0.06) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 0.06) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 0.06) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 0.06) << what;
}

// Works on the static frame functions alone, without building a screen. The save frame is derived
// from the editor frame, so an error in the first shows up in the second as well.
TEST(PlayerViewFrameTest, EditorAndSaveFramesOnThe844PointScreen) {
    MainScreen::setSize(390, 844);
    const PlayerViewSizes sizes = PlayerViewSizes::forMainScreen();
    struct Case {
        const char* name;
        Size display;
        QRectF editor;
        double saveScale;
    };
    // Width of a 9:16 picture that is 450 points high: 253.125. Centred on a 390 point screen it
    // starts at x = 68.4375.
    const double portraitWidth = 9.0 / 16 * 450;
    // A wide video fills the width, so its height is 390 / (16/9) = 219.375. The square one is
    // limited to 356 and starts at (390 - 356) / 2 = 17. The 0.9 video shares that height limit
    // and the top of 137, yet shrinks by the portrait factor 0.9 when saved, while the 9:16 video
    // gets the higher top of 44 and the taller limit of 450.
    const Case cases[] = {
        {"16:9", {1920, 1080}, {0, 137, 390, 390 / (16.0 / 9)}, 0.8},
        {"9:16", {1080, 1920}, {(390 - portraitWidth) / 2, 44, portraitWidth, 450}, 0.9},
        {"square", {500, 500}, {17, 137, 356, 356}, 0.8},
        {"0.9", {900, 1000}, {(390 - 0.9 * 356) / 2, 137, 0.9 * 356, 356}, 0.9},
    };
    for (const Case& c : cases) {
        const QRectF editor = PlayerView::redactorFrame(c.display, sizes, 390);
        expectRect(editor, c.editor, c.name);
        const QRectF save = PlayerView::saveFrame(c.display, editor, sizes, 390);
        EXPECT_NEAR(save.width(), c.saveScale * editor.width(), 0.01) << c.name;
        EXPECT_NEAR(save.height(), c.saveScale * editor.height(), 0.01) << c.name;
        // Whatever the shape, the saved picture is centred on the same point, (195, 376), so only
        // its size depends on the video.
        EXPECT_NEAR(save.center().y(), 376, 0.01) << c.name;
        EXPECT_NEAR(save.center().x(), 195, 0.01) << c.name;
    }
    // The same wide case again with plain numbers instead of factors: 390 * 0.8 = 312 and 219.375
    // * 0.8 = 175.5.
    const QRectF landscape = PlayerView::redactorFrame({1920, 1080}, sizes, 390);
    const QRectF save = PlayerView::saveFrame({1920, 1080}, landscape, sizes, 390);
    EXPECT_NEAR(save.width(), 312, 0.01);
    EXPECT_NEAR(save.height(), 175.5, 0.06);
    EXPECT_NEAR(portraitWidth, 253.1, 0.05);
    // The size is global and there is no fixture here to restore it, so the test does it itself
    // for those that follow.
    MainScreen::setSize(MainScreen::kDefaultWidth, MainScreen::kDefaultHeight);
}

TEST(PlayerViewFrameTest, RowsForOtherScreens) {
    struct Case {
        double height;
        double maxHeightH, topH, saveCenterY, saveVedticalDif;
    };
    // The heights 896 and 1000 expect identical values, so a screen taller than 896 gains no
    // further room. The saved-picture factor is 1.0 at 568 and 0.9 in the other rows.
    for (const Case& c : {Case{568, 198, 92, 256, 1.0}, Case{812, 343, 132, 368, 0.9},
                          Case{896, 380, 147, 411, 0.9}, Case{1000, 380, 147, 411, 0.9}}) {
        MainScreen::setSize(375, c.height);
        const PlayerViewSizes s = PlayerViewSizes::forMainScreen();
        EXPECT_EQ(s.maxHeightH, c.maxHeightH) << c.height;
        EXPECT_EQ(s.topH, c.topH) << c.height;
        EXPECT_EQ(s.saveCenterY, c.saveCenterY) << c.height;
        EXPECT_EQ(s.saveVedticalDif, c.saveVedticalDif) << c.height;
        // The width limit is the screen's own width and does not come from the row chosen by
        // height.
        EXPECT_EQ(s.maxWidthH, 375) << c.height;
    }
    MainScreen::setSize(MainScreen::kDefaultWidth, MainScreen::kDefaultHeight);
}

TEST(EditorScreenTest, ScreenHeightDrivesBarsAndControls) {
    struct Case {
        double height;
        double bottomControls, navBar;
        int buttons;
    };
    // The values do not grow steadily with height: 844 has the tallest bar, 91, but 48 point
    // buttons, while 812 and 896 have an 88 point bar with 50 point buttons. Do not replace the
    // rows with interpolation.
    for (const Case& c : {Case{568, 278, 76, 44}, Case{667, 299, 78, 48}, Case{844, 350, 91, 48},
                          Case{812, 337, 88, 50}, Case{896, 369, 88, 50}}) {
        // A new fixture for each height, since the screen size has to be in place before the views
        // are built.
        EditorFixture f(c.height);
        EXPECT_EQ(f.screen->bottomControlsHeight(), c.bottomControls) << c.height;
        NavBarView* bar = f.screen->navBarView();
        EXPECT_EQ(bar->height(), c.navBar) << c.height;
        // NavBarView has a height() of its own that hides the one from QWidget. The first is the
        // intended measure and the qualified call reads the real widget, so both have to agree.
        EXPECT_EQ(bar->QWidget::height(), static_cast<int>(c.navBar)) << c.height;
        EXPECT_EQ(bar->buttonsWidth()->constant(), c.buttons) << c.height;
        EXPECT_EQ(bar->saveButton()->height(), c.buttons) << c.height;
        EXPECT_EQ(bar->saveButton()->width(), c.buttons) << c.height;
    }
}

// Follows the preview from hidden, through the editor frame and the saved frame, and back again.
TEST(EditorScreenTest, PreviewTakesItsFramesFromTheVideoAndTheSavingState) {
    EditorFixture f;
    f.defaults->setBool(RedactorScreen::kWasShowedHelpViewKey, true);
    PlayerView* player = f.screen->playerView();
    EXPECT_TRUE(player->isHidden());
    ASSERT_TRUE(f.open(f.clip("wide", 320, 180)));
    EXPECT_TRUE(player->isVisible());
    // The calculated height of 219.375 becomes 219 in whole pixels.
    EXPECT_EQ(player->geometry(), QRect(0, 137, 390, 219));
    EXPECT_TRUE(waitUntil([&] { return player->paintedFrames() > 0; }));
    f.hub().isSaved = true;
    // The saved frame is 312 by 175.5 around (195, 376), so it starts at (39, 288.25) and rounds
    // to (39, 288, 312, 176). It is given up to two seconds to get there, whereas the return to
    // editing below is expected at once.
    EXPECT_TRUE(waitUntil([&] { return player->geometry() == QRect(39, 288, 312, 176); }, 2000))
        << player->geometry().x() << "," << player->geometry().y();
    f.hub().isSaved = std::nullopt;
    EXPECT_EQ(player->geometry(), QRect(0, 137, 390, 219));
}

TEST(EditorScreenTest, HelpHoleAndPictureFollowTheScreen) {
    struct Case {
        double height, diameter, bottom;
    };
    // For the 844 row the hole is 109 wide and ends 105 above the bottom edge, at y = 739. The
    // picture stands 5 points above the hole, so its bottom inset is 105 + 109 + 5 = 219.
    for (const Case& c : {Case{568, 93, 55}, Case{844, 109, 105}, Case{812, 109, 94}}) {
        // The help view is built without the fixture, and Qt needs an application object before
        // any widget exists.
        test::qtTestApp();
        MainScreen::setSize(390, c.height);
        HelpView help;
        help.resize(390, static_cast<int>(c.height));
        help.show();
        spinFor(20);
        EXPECT_EQ(help.holeDiameter(), c.diameter);
        EXPECT_EQ(help.holeBottom(), c.bottom);
        EXPECT_EQ(help.imageBottom()->constant(), c.bottom + c.diameter + 5);
        const QRectF hole = help.holeRect();
        EXPECT_DOUBLE_EQ(hole.bottom(), c.height - c.bottom);
        EXPECT_DOUBLE_EQ(hole.center().x(), 195);
        // The hole lets the control below show and take clicks; the rest is covered.
        EXPECT_FALSE(help.mask().contains(hole.center().toPoint()));
        EXPECT_TRUE(help.mask().contains(QPoint(10, 10)));
        // QRect::bottom() is the last row inside the rectangle, one less than top plus height,
        // hence the added 1. At 844 the picture ends at 844 - 219 = 625.
        EXPECT_EQ(help.imageView()->geometry().bottom() + 1,
                  static_cast<int>(c.height - (c.bottom + c.diameter + 5)));
    }
    MainScreen::setSize(MainScreen::kDefaultWidth, MainScreen::kDefaultHeight);
}

TEST(EditorScreenTest, HelpOverlayIsShownForTheFirstVideoOnly) {
    EditorFixture f;
    ASSERT_TRUE(f.open(f.clip("first")));
    // QPointer becomes null when the widget is deleted, which lets the test observe the deletion
    // without holding a dangling pointer.
    QPointer<HelpView> help = f.screen->helpView();
    ASSERT_TRUE(help);
    // The flag is stored as soon as the overlay appears, not when it is dismissed, so an overlay
    // that was never tapped still counts as shown.
    EXPECT_TRUE(f.defaults->boolForKey(RedactorScreen::kWasShowedHelpViewKey));
    EXPECT_FALSE(help->acceptsTaps());
    // Taps are refused at first and accepted after a delay. The pointer is tested again in the
    // condition because the event loop runs between the checks.
    ASSERT_TRUE(waitUntil([&] { return help && help->acceptsTaps(); }, 6000));
    help->tapOnSelf();
    // A deferred delete waits for control to return to the event loop; sending those events here
    // carries it out immediately.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(help.isNull());
    ASSERT_TRUE(f.open(f.clip("second")));
    // Leaves time for an overlay that would turn up late, so that its absence means something.
    spinFor(50);
    EXPECT_EQ(f.screen->helpView(), nullptr);
}

// Walks one screen through editing, saving, saved and back to editing, checking the bar and the
// save view together, because both have to change with the same value.
TEST(EditorScreenTest, NavBarAndSaveScreenFollowTheThreeSavingStates) {
    EditorFixture f;
    f.defaults->setBool(RedactorScreen::kWasShowedHelpViewKey, true);
    NavBarView* bar = f.screen->navBarView();
    SaveView* save = f.screen->saveView();
    // Without a video: a faint save icon and a bar that takes no clicks.
    EXPECT_DOUBLE_EQ(bar->saveIconOpacity(), 0.3);
    // With this attribute Qt delivers no mouse events to the bar or its children, so the faint
    // save button cannot be clicked although it is visible.
    EXPECT_TRUE(bar->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(bar->backButton()->isHidden());
    ASSERT_TRUE(f.open(f.clip("states")));
    EXPECT_DOUBLE_EQ(bar->saveIconOpacity(), 1.0);
    EXPECT_FALSE(bar->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Editing.
    EXPECT_FALSE(bar->saveButton()->isHidden());
    EXPECT_FALSE(bar->backButton()->isHidden());
    EXPECT_TRUE(save->isHidden());
    // Saving: the bar shows nothing to press.
    f.hub().isSaved = false;
    EXPECT_TRUE(bar->saveButton()->isHidden());
    EXPECT_TRUE(bar->backButton()->isHidden());
    EXPECT_FALSE(save->isHidden());
    EXPECT_FALSE(save->savingLabel()->isHidden());
    EXPECT_FALSE(save->progressView()->isHidden());
    EXPECT_TRUE(save->againButton()->isHidden());
    EXPECT_TRUE(save->savedLabel()->isHidden());
    EXPECT_TRUE(save->stunningLabel()->isHidden());
    // Saved: back without its shadow, the closing texts fading in over 1.5 s.
    f.hub().isSaved = true;
    EXPECT_TRUE(bar->saveButton()->isHidden());
    EXPECT_FALSE(bar->backButton()->isHidden());
    EXPECT_EQ(bar->backShadowOpacity(), 0.0);
    EXPECT_TRUE(save->savingLabel()->isHidden());
    EXPECT_TRUE(save->progressView()->isHidden());
    EXPECT_FALSE(save->againButton()->isHidden());
    EXPECT_FALSE(save->savedLabel()->isHidden());
    EXPECT_LT(save->outroOpacity(), 0.5);
    // After 700 ms of a 1.5 s fade a steady rise would be near 0.47. The bounds of 0.2 and 0.9 are
    // wide so that a slow machine does not fail the test, but a jump straight to either end does.
    spinFor(700);
    EXPECT_GT(save->outroOpacity(), 0.2);
    EXPECT_LT(save->outroOpacity(), 0.9);
    EXPECT_TRUE(waitUntil([&] { return save->outroOpacity() == 1.0; }, 2000));

    // Back from the saved screen: editing again with the same video, the progress reset.
    const auto video = f.hub().videoAsset.value();
    // Set to something other than zero beforehand, otherwise the check of the reset would pass
    // even if nothing had been reset.
    f.hub().savingProgress = 0.7;
    bar->back();
    EXPECT_FALSE(f.hub().isSaved.value().has_value());
    EXPECT_EQ(f.hub().savingProgress.value(), 0.0);
    // Compares pointers: going back keeps the same asset object and does not load the file again.
    EXPECT_EQ(f.hub().videoAsset.value(), video);
    EXPECT_GT(bar->backShadowOpacity(), 0.0);
    EXPECT_TRUE(save->isHidden());
}

// The text and the bar come from the same progress value but follow different rules, so each row
// checks both.
TEST(EditorScreenTest, PercentTextAndBarFill) {
    EditorFixture f;
    SaveView* save = f.screen->saveView();
    const double width = save->progressWidth()->constant();
    ASSERT_GT(width, 0);
    struct Case {
        double progress;
        const char* text;
        double inset;
    };
    // The text is one below the whole percent and stops at zero: 0.333 gives 33, shown as 32%, and
    // a finished save reads 99%. The bar uses the exact value, as an inset from the right of (1 -
    // progress) * width, so at 1.0 it is completely full.
    for (const Case& c : {Case{0.5, "49%", width / 2}, Case{1.0, "99%", 0}, Case{0.0, "0%", width},
                          Case{0.333, "32%", 0.667 * width}}) {
        f.hub().savingProgress = c.progress;
        // The label may need the event loop to catch up, so the bar is read after the text has
        // arrived.
        ASSERT_TRUE(waitUntil([&] { return save->percentLabel()->text() == c.text; }, 1000))
            << c.progress << " shows " << save->percentLabel()->text().toStdString();
        EXPECT_NEAR(save->progressRight()->constant(), c.inset, 1e-9);
        EXPECT_EQ(save->progressFill()->width(), qRound(width - c.inset));
    }
}

TEST(EditorScreenTest, StartOverClearsTheVideoAndShowsTheLaterAddVideoLook) {
    EditorFixture f;
    f.defaults->setBool(RedactorScreen::kWasShowedHelpViewKey, true);
    AddVideoView* add = f.screen->addVideoView();
    // First use.
    EXPECT_FALSE(add->isHidden());
    EXPECT_FALSE(add->letsgoLabel()->isHidden());
    EXPECT_FALSE(add->addFromPhotoButton()->isHidden());
    EXPECT_TRUE(add->addPlusButton()->isHidden());
    ASSERT_TRUE(f.open(f.clip("outro")));
    EXPECT_TRUE(add->isHidden());
    // Written down on a thread of its own.
    EXPECT_TRUE(waitUntil(
        [&] { return f.defaults->boolForKey(AddVideoViewModel::kWasRedactedFirstVideoKey); }));
    f.hub().isSaved = true;
    f.screen->saveView()->againButton()->click();
    EXPECT_EQ(f.hub().videoAsset.value(), nullptr);
    EXPECT_FALSE(f.hub().isSaved.value().has_value());
    EXPECT_TRUE(f.screen->saveView()->isHidden());
    // Later look: the large plus only.
    EXPECT_FALSE(add->isHidden());
    EXPECT_TRUE(add->letsgoLabel()->isHidden());
    EXPECT_TRUE(add->discriptionLabel()->isHidden());
    EXPECT_TRUE(add->addFromPhotoButton()->isHidden());
    EXPECT_TRUE(add->plusImageView()->isHidden());
    EXPECT_FALSE(add->addPlusButton()->isHidden());
}

// Guards against a request that works once: the hub value must be announced again on the second
// press.
TEST(EditorScreenTest, AddVideoButtonsOpenThePickerEveryTime) {
    EditorFixture f;
    AddVideoView* add = f.screen->addVideoView();
    int asked = 0;
    // Declared after the counter and so destroyed before it, which keeps the binding from
    // outliving the variable its callback writes to.
    Lifetime lifetime;
    // Counts true values alone, so a reset of the request to false does not add to the total.
    f.hub().isNeedToOpenRhotoLibrary.bind(lifetime, true, {kNew}, [&](bool open, auto) {
        if (open)
            ++asked;
    });
    add->addFromPhotoButton()->click();
    ASSERT_NE(f.screen->picker(), nullptr);
    // Closes the first picker so that the second click starts from the same state as the first.
    f.screen->picker()->reject();
    add->addFromPhotoButton()->click();
    EXPECT_EQ(asked, 2);
    f.screen->picker()->reject();
}

TEST(EditorScreenTest, AddVideoOnTheSmallestScreen) {
    // Height comes first in the fixture's constructor, so this is a screen 320 wide and 568 high.
    EditorFixture f(568, 320);
    AddVideoView* add = f.screen->addVideoView();
    EXPECT_EQ(add->letsgoTop()->constant(), 96);
    EXPECT_EQ(add->addButtonTop()->constant(), 123);
    EXPECT_EQ(add->addFromPhotoButton()->size(), QSize(172, 42));
    // Half of the button's height of 42, which makes its ends fully round.
    EXPECT_EQ(add->addFromPhotoButtonCorner(), 21);
    EXPECT_EQ(add->addButtonWidth()->constant(), 72);
}

// Observers see the old video leave before the new one arrives, so they can drop what belongs to
// the first clip.
TEST(EditorScreenTest, SecondPickPublishesNoneBeforeTheNewVideo) {
    EditorFixture f;
    f.defaults->setBool(RedactorScreen::kWasShowedHelpViewKey, true);
    const std::string a = f.clip("a"), b = f.clip("b");
    std::vector<std::string> seen;
    Lifetime lifetime;
    f.hub().videoAsset.bind(lifetime, true, {kNew}, [&](const std::shared_ptr<Asset>& asset, auto) {
        seen.push_back(asset ? asset->url() : "none");
    });
    ASSERT_TRUE(f.open(a));
    ASSERT_TRUE(f.open(b));
    // The list begins with the first clip: the empty value the hub held at binding time is not
    // reported, and the single none comes from the second pick.
    EXPECT_EQ(seen, (std::vector<std::string>{a, "none", b}));
}

TEST(EditorScreenTest, UnusableFilesLeaveTheSessionAndSayWhy) {
    EditorFixture f;
    f.defaults->setBool(RedactorScreen::kWasShowedHelpViewKey, true);
    const std::string video = f.clip("kept");
    ASSERT_TRUE(f.open(video));
    const auto kept = f.hub().videoAsset.value();
    namespace fs = std::filesystem;
    const std::string empty = f.dir.file("empty.mp4");
    std::ofstream(empty).close();
    const std::string folder = f.dir.file("folder.mp4");
    fs::create_directories(folder);
    const std::string png = f.dir.file("still.png");
    ASSERT_EQ(vantro::testing::runCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                                          "testsrc2=size=64x64 -frames:v 1 \"" +
                                          png + "\""),
              0);
    const std::string truncated = f.dir.file("truncated.mp4");
    {
        std::ifstream in(video, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(truncated, std::ios::binary) << bytes.substr(0, 600);
    }
    for (const std::string& path : {vantro::testing::makeTextFile(f.dir, "notes.mp4"), empty,
                                    folder, png, truncated, f.dir.file("missing.mp4")}) {
        f.screen->messageView()->hide();
        f.screen->openFile(path);
        ASSERT_TRUE(waitUntil([&] { return f.screen->messageView()->isVisible(); }, 5000)) << path;
        EXPECT_EQ(f.screen->messageView()->text(), RedactorScreen::kUnusableFileMessage) << path;
        EXPECT_EQ(f.hub().videoAsset.value(), kept) << path;
        EXPECT_TRUE(waitUntil([&] { return !f.hub().isSpinnerAnimating.value(); })) << path;
    }
    // A picture larger than the editor can draw is refused at once, and the message names it.
    const std::string huge = f.dir.file("huge.y4m");
    std::ofstream(huge, std::ios::binary)
        << "YUV4MPEG2 W16000 H16000 F30:1 Ip A1:1 C420jpeg\nFRAME\n"
        << std::string(4096, '\x80');
    f.screen->messageView()->hide();
    f.screen->openFile(huge);
    ASSERT_TRUE(waitUntil([&] { return f.screen->messageView()->isVisible(); }, 5000));
    EXPECT_NE(f.screen->messageView()->text().toStdString().find("16000×16000 pixels"),
              std::string::npos)
        << f.screen->messageView()->text().toStdString();
    EXPECT_EQ(f.hub().videoAsset.value(), kept);
    EXPECT_TRUE(f.consoleSaid("The fetched video cannot be read either"));
    EXPECT_TRUE(f.consoleSaid("The picked item has no file"));
}

TEST(EditorScreenTest, AnotherVideoWhileSavingIsTurnedAway) {
    EditorFixture f;
    f.defaults->setBool(RedactorScreen::kWasShowedHelpViewKey, true);
    const std::string first = f.clip("saving"), second = f.clip("next");
    ASSERT_TRUE(f.open(first));
    const auto kept = f.hub().videoAsset.value();
    // Saving is simulated by setting the state, so no export runs and the test decides when it
    // ends.
    f.hub().isSaved = false;
    f.screen->openFile(second);
    ASSERT_TRUE(waitUntil([&] { return f.screen->messageView()->isVisible(); }));
    EXPECT_EQ(f.screen->messageView()->text(), RedactorScreen::kWaitForSaveMessage);
    // Gives a load that had slipped through time to replace the video before the check.
    spinFor(100);
    EXPECT_EQ(f.hub().videoAsset.value(), kept);
    // Shows that the refusal depended on the state alone: the same file opens once editing is
    // back.
    f.hub().isSaved = std::nullopt;
    ASSERT_TRUE(f.open(second));
}

TEST(EditorScreenTest, DroppedFilesTakeThePickersWay) {
    EditorFixture f;
    f.defaults->setBool(RedactorScreen::kWasShowedHelpViewKey, true);
    const std::string video = f.clip("dropped");
    // Sends the events straight to the screen, which handles them before the call returns. The
    // data object therefore has to live only until the end of the lambda, although the events
    // merely point to it.
    auto drop = [&](const QUrl& url) {
        QMimeData data;
        data.setUrls({url});
        // The window sees a drag come in, then the drop.
        QDragEnterEvent enter(QPoint(100, 400), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(f.screen.get(), &enter);
        QDropEvent event(QPointF(100, 400), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.screen.get(), &event);
    };
    drop(QUrl::fromLocalFile(QString::fromStdString(video)));
    // Loading a dropped file goes on after the drop has been handled, so the result is waited for,
    // just as with the picker.
    ASSERT_TRUE(waitUntil([&] {
        const auto& a = f.hub().videoAsset.value();
        return a && a->url() == video;
    }));
    // The title shows the file name without its folder.
    EXPECT_EQ(f.screen->window()->windowTitle(), "dropped.mp4 — Vantro");
    const auto kept = f.hub().videoAsset.value();
    // An address that is not a local file is refused during the drop itself, which is why the
    // message is checked without waiting.
    drop(QUrl("https://example.invalid/clip.mp4"));
    EXPECT_TRUE(f.screen->messageView()->isVisible());
    EXPECT_EQ(f.screen->messageView()->text(), RedactorScreen::kUnusableFileMessage);
    EXPECT_EQ(f.hub().videoAsset.value(), kept);
}

TEST(EditorScreenTest, FailedSaveIsToldAndTheEditorIsBack) {
    EditorFixture f;
    // The text published on the hub is displayed unchanged and immediately, and no video has to be
    // open for that.
    f.hub().saveFailed = std::string("The video could not be added to your library.");
    EXPECT_TRUE(f.screen->messageView()->isVisible());
    EXPECT_EQ(f.screen->messageView()->text().toStdString(),
              "The video could not be added to your library.");
}

TEST(EditorScreenTest, SaveWithoutPermissionOpensTheSettingsAndStaysEditing) {
    EditorFixture f;
    f.defaults->setBool(RedactorScreen::kWasShowedHelpViewKey, true);
    ASSERT_TRUE(f.open(f.clip("refused")));
    f.defaults->setArray(FolderPhotoLibrary::kStatusKey, {DefaultsValue(std::string("denied"))});
    f.screen->navBarView()->saveButton()->click();
    // The export sheet comes first; its Save asks for the library.
    ASSERT_TRUE(f.screen->exportSheet());
    f.screen->exportSheet()->accept();
    EXPECT_TRUE(waitUntil([&] { return f.opener->opened == 1; }));
    EXPECT_FALSE(f.hub().isSaved.value().has_value());
}

std::vector<std::string> textsOf(const std::vector<QPushButton*>& buttons) {
    std::vector<std::string> out;
    for (auto* b : buttons)
        out.push_back(b->text().toStdString());
    return out;
}

std::string checkedIn(const std::vector<QPushButton*>& buttons) {
    for (auto* b : buttons) {
        if (b->isChecked())
            return b->text().toStdString();
    }
    return {};
}

// The sheet offers only the sizes the video can give, starts with the remembered choice, and
// asks for a new estimate whenever the choice changes.
TEST(ExportSheetViewTest, OffersWhatTheVideoCanGiveStartingWithTheRememberedChoice) {
    EditorFixture f;
    const ExportOptions remembered{.size = ExportSize::p720,
                                   .frameRate = 60,
                                   .container = exportContainerOfExtension("mp4"),
                                   .quality = ExportQuality::best};
    std::vector<ExportOptions> asked;
    ExportSheetView sheet(
        remembered, {1920, 1080},
        [&](const ExportOptions& o, auto) {
            asked.push_back(o);
            return nullptr;
        },
        f.screen.get());
    EXPECT_EQ(textsOf(sheet.choices("size")),
              (std::vector<std::string>{"Original", "720p", "480p"}));
    EXPECT_EQ(textsOf(sheet.choices("fps")),
              (std::vector<std::string>{"Original", "24", "30", "60"}));
    EXPECT_EQ(checkedIn(sheet.choices("size")), "720p");
    EXPECT_EQ(checkedIn(sheet.choices("fps")), "60");
    EXPECT_EQ(checkedIn(sheet.choices("format")), "MPEG-4 .mp4");
    EXPECT_EQ(checkedIn(sheet.choices("quality")), "Best");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], remembered);
    for (auto* b : sheet.choices("size"))
        EXPECT_FALSE(b->accessibleName().isEmpty());
    EXPECT_LE(sheet.saveButton()->geometry().right(), f.screen->width());

    sheet.choices("size")[2]->click();
    sheet.choices("quality")[0]->click();
    EXPECT_EQ(checkedIn(sheet.choices("size")), "480p");
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked.back().size, ExportSize::p480);
    EXPECT_EQ(asked.back().quality, ExportQuality::standard);
    EXPECT_EQ(sheet.options(), asked.back());

    // A video smaller than the remembered size: the sheet starts at the original.
    ExportSheetView small(remembered, {640, 360}, nullptr, f.screen.get());
    EXPECT_EQ(textsOf(small.choices("size")), std::vector<std::string>{"Original"});
    EXPECT_EQ(small.options().size, ExportSize::original);
    EXPECT_EQ(small.options().frameRate, 60);
}

TEST(ExportSheetViewTest, EnterSavesWithTheChoiceAndEscapeClosesOnce) {
    EditorFixture f;
    struct Case {
        int key;
        bool accepts;
    };
    for (const Case& c :
         {Case{Qt::Key_Return, true}, Case{Qt::Key_Enter, true}, Case{Qt::Key_Escape, false}}) {
        ExportSheetView sheet(ExportOptions{.frameRate = 24}, {1280, 720}, nullptr, f.screen.get());
        int accepted = 0, closed = 0;
        ExportOptions got;
        sheet.onAccept = [&](const ExportOptions& o) {
            ++accepted;
            got = o;
        };
        sheet.onClose = [&] { ++closed; };
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QCoreApplication::sendEvent(&sheet, &press);
        QCoreApplication::sendEvent(&sheet, &press);  // a second press changes nothing
        EXPECT_EQ(accepted, c.accepts ? 1 : 0) << c.key;
        EXPECT_EQ(closed, c.accepts ? 0 : 1) << c.key;
        if (c.accepts) {
            EXPECT_EQ(got.frameRate, 24);
        }
    }
}

// Saving from the sheet remembers the choice and hands it to the export; closing it keeps the
// editor as it was.
TEST(ExportSheetViewTest, TheSaveButtonOpensTheSheetWhoseChoiceIsRememberedAndUsed) {
    EditorFixture f;
    f.defaults->setBool(RedactorScreen::kWasShowedHelpViewKey, true);
    ASSERT_TRUE(f.open(f.clip("sheet")));
    f.defaults->setArray(FolderPhotoLibrary::kStatusKey, {DefaultsValue(std::string("denied"))});
    f.screen->navBarView()->saveButton()->click();
    ASSERT_TRUE(f.screen->exportSheet());
    f.screen->exportSheet()->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f.screen->exportSheet());
    EXPECT_FALSE(f.hub().isSaved.value().has_value());
    EXPECT_EQ(f.opener->opened, 0);

    f.screen->navBarView()->saveButton()->click();
    ExportSheetView* sheet = f.screen->exportSheet();
    ASSERT_TRUE(sheet);
    sheet->choices("fps")[3]->click();     // 60
    sheet->choices("format")[1]->click();  // .mp4
    const ExportOptions chosen = sheet->options();
    sheet->accept();
    EXPECT_EQ(loadExportOptions(*f.defaults), chosen);
    EXPECT_EQ(f.session->videoCompositor->exportOptions(), chosen);
    EXPECT_TRUE(waitUntil([&] { return f.opener->opened == 1; }));
}

TEST(SaveViewTest, TimeLeftAndCancelUnderTheProgress) {
    EditorFixture f;
    f.defaults->setBool(RedactorScreen::kWasShowedHelpViewKey, true);
    ASSERT_TRUE(f.open(f.clip("cancel")));
    SaveView* save = f.screen->saveView();
    f.hub().isSaved = false;
    EXPECT_FALSE(save->cancelButton()->isHidden());
    EXPECT_EQ(save->cancelButton()->text(), "Cancel");
    EXPECT_FALSE(save->cancelButton()->accessibleName().isEmpty());
    EXPECT_GT(save->cancelButton()->geometry().top(), save->progressView()->geometry().bottom());
    struct Case {
        std::optional<double> seconds;
        const char* text;
    };
    for (const Case& c : {Case{75.2, "About 1 min 15 s left"}, Case{8.6, "About 9 s left"},
                          Case{0.2, "About 1 s left"}, Case{std::nullopt, ""}}) {
        f.hub().savingSecondsLeft = c.seconds;
        EXPECT_EQ(save->timeLeftLabel()->text().toStdString(), c.text);
    }
    // A written movie is being copied into the library: too late to cancel.
    f.hub().savingProgress = 1.0;
    EXPECT_TRUE(waitUntil([&] { return save->cancelButton()->isHidden(); }, 1000));
    f.hub().savingProgress = 0.4;
    EXPECT_TRUE(waitUntil([&] { return !save->cancelButton()->isHidden(); }, 1000));
    save->cancelButton()->click();
    EXPECT_FALSE(f.hub().isSaved.value().has_value());
    EXPECT_EQ(f.hub().savingProgress.value(), 0.0);
    EXPECT_TRUE(save->isHidden());
}

}  // namespace
}  // namespace vantro

namespace vantro {
namespace {

QShortcut* editorShortcut(RedactorScreen* screen, const QKeySequence& keys) {
    for (auto* shortcut : screen->findChildren<QShortcut*>()) {
        if (shortcut->key() == keys)
            return shortcut;
    }
    return nullptr;
}

// The editor's keys are its own only while nothing is presented over it; a Space tap plays and
// pauses on the speed tab too (holding it there is the apply button).
TEST(EditorShortcuts, QuietUnderTheMusicListAndASpaceTapPlaysOnTheSpeedTab) {
    test::EditorFixture editor;
    editor.screen->setMusicListScreenMaker([] { return new MusicListScreen; });
    ASSERT_TRUE(editor.open(editor.clip("keys-clip")));
    auto& hub = editor.hub();
    QShortcut* open = editorShortcut(editor.screen.get(), QKeySequence::Open);
    QShortcut* save = editorShortcut(editor.screen.get(), QKeySequence::Save);
    ASSERT_TRUE(open && save);
    int pickerAsks = 0;
    Lifetime lifetime;
    hub.isNeedToOpenRhotoLibrary.bind(lifetime, true, {kNew}, [&](bool ask, auto) {
        if (ask)
            ++pickerAsks;
    });
    auto tapSpace = [&] {
        for (auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, Qt::Key_Space, Qt::NoModifier);
            QApplication::sendEvent(editor.screen.get(), &key);
        }
    };
    ASSERT_EQ(hub.currentTabItem.value(), ToolType::speed);
    test::waitUntil([&] { return hub.isPlaying.value(); }, 3000);  // a new video starts playing
    const bool playing = hub.isPlaying.value();
    tapSpace();
    ASSERT_TRUE(test::waitUntil([&] { return hub.isPlaying.value() != playing; }));
    EXPECT_FALSE(hub.startSpeedApplying.value().has_value()) << "a tap is not a hold";
    tapSpace();
    ASSERT_TRUE(test::waitUntil([&] { return hub.isPlaying.value() == playing; }));

    hub.openChooseMusic = true;
    auto* list = editor.screen->findChild<MusicListScreen*>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return list->isVisible(); }));
    emit open->activated();
    emit save->activated();
    tapSpace();
    test::spinFor(100);
    EXPECT_EQ(pickerAsks, 0);
    EXPECT_FALSE(hub.isSaved.value().has_value()) << "saved from under the music list";
    EXPECT_EQ(hub.isPlaying.value(), playing);

    delete list;  // the editor is on top again
    emit open->activated();
    EXPECT_EQ(pickerAsks, 1);
}

// The onboarding covers the editor as a later screen of the same window: Ctrl+O opens nothing
// under it, and does once it is gone.
TEST(EditorShortcuts, QuietUnderTheOnboarding) {
    test::qtTestApp();
    QWidget window;  // outlives the editor: the fixture takes its screen out of it first
    test::EditorFixture editor;
    window.resize(390, 844);
    editor.screen->setParent(&window);
    editor.screen->setGeometry(window.rect());
    editor.screen->show();
    window.show();
    auto& hub = editor.hub();
    QShortcut* open = editorShortcut(editor.screen.get(), QKeySequence::Open);
    ASSERT_TRUE(open);
    int pickerAsks = 0;
    Lifetime lifetime;
    hub.isNeedToOpenRhotoLibrary.bind(lifetime, true, {kNew}, [&](bool ask, auto) {
        if (ask)
            ++pickerAsks;
    });
    auto* onboarding = new PaggingViewController(
        std::make_shared<PaggingViewControllerModelImpl>(editor.defaults), &window);
    onboarding->setGeometry(window.rect());
    onboarding->show();
    onboarding->raise();
    emit open->activated();
    test::spinFor(50);
    EXPECT_EQ(pickerAsks, 0) << "the open dialog was asked for under the onboarding";
    delete onboarding;
    emit open->activated();
    EXPECT_EQ(pickerAsks, 1);
}

}  // namespace
}  // namespace vantro

namespace vantro {
namespace {

// TEXT as LABEL draws it, in TARGET's coordinates.
QRect drawnText(const QLabel* label, const QWidget* target) {
    int flags = static_cast<int>(label->alignment());
    if (label->wordWrap())
        flags |= Qt::TextWordWrap;
    const QRect box =
        QFontMetrics(label->font()).boundingRect(label->contentsRect(), flags, label->text());
    return QRect(label->mapTo(target, box.topLeft()), box.size());
}

// Every tab's title lies inside its tab and the tab inside the bar, on the screens whose bar is
// only as tall as the tabs; the effect hint keeps clear of the undo button on narrow screens.
TEST(EditorLayout, TabTitlesAreWholeAndTheEffectHintClearsTheUndoButton) {
    struct Case {
        double width, height;
    };
    for (const Case& c : {Case{320, 568}, Case{375, 667}, Case{414, 736}, Case{390, 844}}) {
        const std::string at = std::to_string(int(c.width)) + "x" + std::to_string(int(c.height));
        test::EditorFixture editor(c.height, c.width);
        test::spinFor(20);
        auto* controls = editor.screen->bottomControlsView();
        auto* bar = controls->tabBarView();
        const QRect barOnScreen(bar->mapTo(editor.screen.get(), QPoint(0, 0)), bar->size());
        EXPECT_TRUE(editor.screen->rect().contains(barOnScreen)) << at;
        for (auto* tab : bar->controls()) {
            const QRect tabRect(tab->mapTo(bar, QPoint(0, 0)), tab->size());
            EXPECT_TRUE(bar->rect().contains(tabRect)) << at << " " << tab->title().toStdString();
            const QRect text = drawnText(tab->textLabel(), bar);
            EXPECT_TRUE(tabRect.contains(text))
                << at << " " << tab->title().toStdString() << " text bottom " << text.bottom()
                << " tab bottom " << tabRect.bottom();
            const QRect icon(tab->imageView()->mapTo(bar, QPoint(0, 0)), tab->imageView()->size());
            EXPECT_FALSE(icon.intersects(text)) << at << " the title runs into the icon";
        }
        editor.hub().currentTabItem = ToolType::effect;
        test::spinFor(10);
        auto* hint = controls->effectView()->holdLabel();
        ASSERT_TRUE(hint->isVisible()) << at;
        const QRect text = drawnText(hint, controls);
        const QRect undo = controls->undoButton()->geometry();
        EXPECT_FALSE(text.intersects(undo)) << at << " the hint runs under the undo button";
        EXPECT_TRUE(QRect(hint->mapTo(controls, QPoint(0, 0)), hint->size()).contains(text))
            << at << " the hint is cut";
        const QRect timeLine = controls->timeLine()->geometry();
        EXPECT_FALSE(text.intersects(timeLine)) << at << " the hint runs into the strip";
    }
}

}  // namespace
}  // namespace vantro

namespace vantro {
namespace {

// A save the library cannot take says why in the window, not only on the console.
TEST(EditorScreenTest, AFailedSaveShowsTheLibrarysReasonInTheWindow) {
    test::EditorFixture f;
    f.defaults->setBool(RedactorScreen::kWasShowedHelpViewKey, true);
    f.defaults->setArray(FolderPhotoLibrary::kStatusKey,
                         {DefaultsValue(std::string("authorized"))});
    // The library's folder cannot be made: a file stands where it should be.
    std::ofstream(f.dir.file("library")) << "not a folder";
    ASSERT_TRUE(f.open(f.clip("blocked")));
    f.screen->navBarView()->saveButton()->click();
    ASSERT_TRUE(f.screen->exportSheet());
    f.screen->exportSheet()->accept();
    ASSERT_TRUE(test::waitUntil([&] { return f.hub().saveFailed.value().has_value(); }, 20000));
    EXPECT_TRUE(f.screen->messageView()->isVisible());
    const std::string shown = f.screen->messageView()->text().toStdString();
    EXPECT_NE(shown.find("Not a directory"), std::string::npos) << shown;
    EXPECT_NE(shown.find("could not be added to your library"), std::string::npos) << shown;
}

}  // namespace
}  // namespace vantro

namespace vantro {
namespace {

// The open dialog starts in the user's videos folder, then wherever the last video came from.
TEST(EditorScreenTest, TheOpenDialogStartsInTheLastFolderUsed) {
    test::EditorFixture f;
    f.defaults->setBool(RedactorScreen::kWasShowedHelpViewKey, true);
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    const QString first = QFileInfo(videos).isDir() ? videos : QDir::homePath();
    f.hub().isNeedToOpenRhotoLibrary = true;
    ASSERT_NE(f.screen->picker(), nullptr);
    EXPECT_EQ(QDir(f.screen->picker()->directory()).canonicalPath(), QDir(first).canonicalPath());
    const std::string clip = f.clip("from-here");
    f.screen->picker()->selectFile(QString::fromStdString(clip));
    static_cast<QDialog*>(f.screen->picker())->accept();
    ASSERT_TRUE(test::waitUntil([&] {
        const auto& a = f.hub().videoAsset.value();
        return a && a->url() == clip;
    }));
    f.hub().isNeedToOpenRhotoLibrary = true;
    ASSERT_NE(f.screen->picker(), nullptr);
    EXPECT_EQ(QDir(f.screen->picker()->directory()).canonicalPath(),
              QDir(QString::fromStdString(f.dir.path().string())).canonicalPath());
    // A folder that has gone since is not offered.
    f.defaults->setArray(RedactorScreen::kLastVideoFolderKey, {DefaultsValue(f.dir.file("gone"))});
    EXPECT_EQ(QDir(f.screen->pickerFolder()).canonicalPath(), QDir(first).canonicalPath());
}

}  // namespace
}  // namespace vantro
