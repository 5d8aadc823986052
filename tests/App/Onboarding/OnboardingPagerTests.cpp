#include <gtest/gtest.h>

#include <QPropertyAnimation>

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <filesystem>
#include <fstream>

#include "App/Onboarding/OnboardingTestSupport.h"
#include "Core/Resources.h"
#include "Flows/Onboarding/LoopedVideoPlayerView.h"
#include "Flows/Onboarding/OnboardingSizes.h"
#include "Flows/Onboarding/OnboardingView.h"
#include "Flows/Onboarding/PageControlView.h"
#include "Flows/Onboarding/PageView.h"
#include "Flows/Onboarding/PaggingViewController.h"
#include "Flows/Onboarding/PaggingViewControllerModelImpl.h"
#include "Flows/Onboarding/ProgressView.h"
#include "Music/MemoryUserDefaults.h"
#include "Platform/MainScreen.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

using test::waitUntil;

// The apostrophe is U+2019 and the comparison is exact, so a plain ASCII one would not match.
const std::string kLetsGo = "Let\u2019s Go!";

class ScreenSize {
  public:
    // Must be made before the Pager, whose constructor reads MainScreen. The destructor restores
    // the defaults and not the previous size, so these do not nest.
    ScreenSize(double width, double height) { MainScreen::setSize(width, height); }
    ~ScreenSize() { MainScreen::setSize(MainScreen::kDefaultWidth, MainScreen::kDefaultHeight); }
};

struct Pager {
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    std::shared_ptr<PaggingViewControllerModelImpl> model =
        std::make_shared<PaggingViewControllerModelImpl>(defaults);
    // Becomes null when a dismissal has destroyed the pager, so the destructor then deletes
    // nothing.
    QPointer<PaggingViewController> pager;

    Pager() {
        test::qtTestApp();
        pager = new PaggingViewController(model);
        pager->resize(static_cast<int>(MainScreen::width()),
                      static_cast<int>(MainScreen::height()));
        pager->show();
    }
    ~Pager() { delete pager.data(); }

    // click() emits its signals before it returns, so model and labels can be checked right after
    // a tap; the slide goes on in the event loop.
    void tap() { pager->pageControlView()->button()->click(); }
    LoopedVideoPlayerView* player(int page) const {
        return pager->pageViewControllers()[static_cast<size_t>(page)]->playerView();
    }
    // The alpha of each bar as drawn over nothing.
    std::vector<int> barAlphas() const {
        std::vector<int> alphas;
        for (QFrame* bar : pager->progressView()->progressViews()) {
            // The image starts fully transparent and DrawWindowBackground is left out, so what the
            // bar itself paints sets the alpha: 255 for a filled bar, 128 for a half-transparent
            // one. The middle pixel keeps clear of the edges.
            QImage image(bar->size(), QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            bar->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            alphas.push_back(qAlpha(image.pixel(bar->width() / 2, bar->height() / 2)));
        }
        return alphas;
    }
};

TEST(OnboardingModel, WalksThePagesOnceAndRecordsTheFlagOnlyWhenLeavingTheLast) {
    auto defaults = std::make_shared<MemoryUserDefaults>();
    PaggingViewControllerModelImpl model(defaults);
    std::vector<std::string> published;
    Lifetime observer;
    // Binding with kNew alone does not deliver the current text, so published receives later
    // changes only: one for each step to pages two and three, none for the last call.
    model.buttonText().bind(
        observer, true, {kNew},
        [&](const std::string& text, ObservableOptions) { published.push_back(text); });
    EXPECT_EQ(model.buttonText().value(), kLetsGo);
    EXPECT_EQ(model.currentPageType().value(), PageType::first);
    EXPECT_EQ(model.pageIndex().value(), 0);

    struct Step {
        int index;
        PageType page;
        const char* button;
    };
    for (const Step& step : {Step{1, PageType::second, "Next"}, Step{2, PageType::third, "Next"}}) {
        model.nextPage();
        EXPECT_EQ(model.pageIndex().value(), step.index);
        EXPECT_EQ(model.currentPageType().value(), step.page);
        EXPECT_EQ(model.buttonText().value(), step.button);
        EXPECT_FALSE(defaults->boolForKey(PaggingViewControllerModelImpl::kWasShowedOnboardingKey))
            << "not before the last page is left";
        EXPECT_FALSE(model.isNeedCloseController().value());
    }
    // The third call has no page to go to: index and page stay put, while the stored flag and the
    // close request are set.
    model.nextPage();
    // Spelled out rather than taken from the constant, so a changed key fails here.
    EXPECT_TRUE(defaults->boolForKey("wasShowedOnboardingKey"));
    EXPECT_TRUE(model.isNeedCloseController().value());
    EXPECT_EQ(model.pageIndex().value(), 2);
    EXPECT_EQ(model.currentPageType().value(), PageType::third);
    EXPECT_EQ(published, (std::vector<std::string>{"Next", "Next"}));
}

TEST(OnboardingModel, VideoNamesFollowTheScreenClass) {
    // Heights 568 and 736 take the 8_Plus_8_SE files, 812 and 926 the 12_12_Max_XS_XR ones; the
    // final digit is the page counted from one.
    EXPECT_EQ(PageTypeTexts::videoName(PageType::first, 736), "8_Plus_8_SE_onboarding_1");
    EXPECT_EQ(PageTypeTexts::videoName(PageType::first, 812), "12_12_Max_XS_XR_onboarding_1");
    EXPECT_EQ(PageTypeTexts::videoName(PageType::third, 568), "8_Plus_8_SE_onboarding_3");
    EXPECT_EQ(PageTypeTexts::videoName(PageType::second, 926), "12_12_Max_XS_XR_onboarding_2");
}

TEST(OnboardingPager, FirstPageShowsItsTextsButtonAndBarsAndOnlyItsVideoPlays) {
    Pager p;
    ASSERT_EQ(p.pager->pageViewControllers().size(), 3u);
    EXPECT_EQ(p.pager->currentPage(), p.pager->pageViewControllers()[0]);
    EXPECT_EQ(p.pager->pageControlView()->buttonLabel()->text().toStdString(), kLetsGo);
    auto* texts = p.pager->currentPage()->onboardingView();
    EXPECT_EQ(texts->titleLabel()->text(), "Welcome to Vantro!");
    EXPECT_EQ(texts->subTitleLabel()->text(), "Are you ready to create something \nawesome?");
    EXPECT_EQ(p.barAlphas(), (std::vector<int>{255, 128, 128}));
    for (int page = 0; page < 3; ++page)
        ASSERT_TRUE(p.player(page)->queuePlayer()) << "page " << page << " has its video";
    EXPECT_EQ(p.player(0)->queuePlayer()->rate(), 1.0f);
    EXPECT_EQ(p.player(1)->queuePlayer()->rate(), 0.0f);
    EXPECT_EQ(p.player(2)->queuePlayer()->rate(), 0.0f);
    // A loaded machine plays slower, never not at all: a generous bound on the end state.
    ASSERT_TRUE(waitUntil(
        [&] {
            return p.player(0)->queuePlayer()->currentTime().seconds() > 0.3 &&
                   p.player(0)->playerLayer()->presentedFrameCount() > 3;
        },
        60000))
        << "the first page's video runs and shows its frames";
    EXPECT_EQ(p.player(1)->queuePlayer()->currentTime().seconds(), 0.0);
}

TEST(OnboardingPager, TwoTapsReachTheThirdPageAndPauseTheSecondVideo) {
    Pager p;
    p.tap();
    EXPECT_EQ(p.pager->currentPage(), p.pager->pageViewControllers()[1]);
    EXPECT_EQ(p.pager->pageControlView()->buttonLabel()->text(), "Next");
    // Bars are filled up to and including the current page: two of them on page two, all three on
    // page three.
    EXPECT_EQ(p.barAlphas(), (std::vector<int>{255, 255, 128}));
    EXPECT_EQ(p.player(0)->queuePlayer()->rate(), 0.0f);
    EXPECT_EQ(p.player(1)->queuePlayer()->rate(), 1.0f);
    p.tap();
    EXPECT_EQ(p.pager->currentPage(), p.pager->pageViewControllers()[2]);
    EXPECT_EQ(p.pager->currentPage()->onboardingView()->titleLabel()->text(),
              "Discover modern style");
    EXPECT_EQ(p.pager->pageControlView()->buttonLabel()->text(), "Next");
    EXPECT_EQ(p.barAlphas(), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(p.player(1)->queuePlayer()->rate(), 0.0f);
    EXPECT_EQ(p.player(2)->queuePlayer()->rate(), 1.0f);
    EXPECT_FALSE(p.defaults->boolForKey("wasShowedOnboardingKey"));
}

TEST(OnboardingPager, PagesSlideInFromTheRight) {
    Pager p;
    PageView* first = p.pager->pageViewControllers()[0];
    PageView* second = p.pager->pageViewControllers()[1];
    const int width = p.pager->width();
    p.tap();
    // The slide's own clock is stepped, so a loaded machine sees the same positions as any.
    QList<QPropertyAnimation*> slides;
    for (auto* animation : p.pager->findChildren<QPropertyAnimation*>()) {
        if (animation->propertyName() == "pos" &&
            (animation->targetObject() == first || animation->targetObject() == second) &&
            animation->state() == QAbstractAnimation::Running)
            slides.push_back(animation);
    }
    ASSERT_EQ(slides.size(), 2) << "the new page slides in and the old one out";
    for (auto* slide : slides)
        slide->pause();
    const int duration = slides[0]->duration();
    ASSERT_GT(duration, 0);
    int lastNewX = width;
    for (int step = 0; step <= 10; ++step) {
        for (auto* slide : slides)
            slide->setCurrentTime(duration * step / 10);
        const int oldX = first->x(), newX = second->x();
        EXPECT_NEAR(oldX, newX - width, 2) << "step " << step << ": the old page leaves beside";
        EXPECT_LE(newX, lastNewX) << "step " << step << ": the new page only moves left";
        if (step > 0 && step < 8) {  // near the end the eased slide is within a point of it
            EXPECT_GT(newX, 0) << "step " << step;
            EXPECT_LT(newX, width) << "step " << step;
        }
        lastNewX = newX;
    }
    EXPECT_EQ(second->x(), 0);
    for (auto* slide : slides) {
        if (slide->state() == QAbstractAnimation::Paused)
            slide->resume();
    }
    EXPECT_TRUE(waitUntil([&] { return second->x() == 0 && first->isHidden(); }, 10000));
    EXPECT_EQ(second->y(), 0);
}

TEST(OnboardingPager, LeavingTheLastPageSetsTheFlagAndDismissesThePager) {
    Pager p;
    int dismissed = 0;
    QObject::connect(p.pager.data(), &PaggingViewController::dismissed, [&] { ++dismissed; });
    p.tap();
    p.tap();
    // Taken before the last tap, because the player can no longer be reached through the pager
    // once the dismissal is over.
    QPointer<LoopedVideoPlayerView> lastPlayer = p.player(2);
    p.tap();
    EXPECT_TRUE(p.defaults->boolForKey("wasShowedOnboardingKey"));
    EXPECT_EQ(p.model->pageIndex().value(), 2) << "no further page";
    EXPECT_TRUE(p.pager) << "the dismissal is animated";
    p.tap();  // a tap during the dismissal changes nothing
    ASSERT_TRUE(waitUntil([&] { return p.pager.isNull(); }, 3000));
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(lastPlayer.isNull()) << "pages and players are released with the pager";
}

TEST(OnboardingPager, AMissingVideoLeavesThePageWithItsTextsAndAWorkingButton) {
    testing::TempDir empty;
    // The directory is a process-wide setting. The block below destroys the pager before it is put
    // back, and uses no ASSERT, which would return past the restore.
    const std::string resources = resourcesDirectory();
    setResourcesDirectory(empty.path().string());
    testing::ConsoleCapture console;
    {
        Pager p;
        EXPECT_FALSE(p.player(0)->queuePlayer());
        EXPECT_TRUE(console.contains("12_12_Max_XS_XR_onboarding_1.mov\" is missing"));
        EXPECT_EQ(p.pager->currentPage()->onboardingView()->titleLabel()->text(),
                  "Welcome to Vantro!");
        p.tap();
        EXPECT_EQ(p.model->pageIndex().value(), 1);
        EXPECT_EQ(p.pager->pageControlView()->buttonLabel()->text(), "Next");
    }
    setResourcesDirectory(resources);
}

TEST(OnboardingPager, AnUnplayableVideoFileCountsAsMissing) {
    testing::TempDir folder;
    const std::string resources = resourcesDirectory();
    // Files for all three pages exist but hold text, so checking for existence is not enough to
    // pass. Each stream is a temporary, closed and flushed before the pager opens the file.
    for (int i = 1; i <= 3; ++i) {
        std::ofstream(folder.file("12_12_Max_XS_XR_onboarding_" + std::to_string(i) + ".mov"))
            << "not a movie";
    }
    setResourcesDirectory(folder.path().string());
    {
        Pager p;
        EXPECT_FALSE(p.player(0)->queuePlayer());
        p.tap();
        EXPECT_EQ(p.model->currentPageType().value(), PageType::second);
    }
    setResourcesDirectory(resources);
}

TEST(OnboardingPager, ShortScreenUsesItsMetricsAndVideos) {
    ScreenSize screen(320, 568);
    Pager p;
    PageControlView* control = p.pager->pageControlView();
    EXPECT_EQ(control->button()->size(), QSize(240, 44));
    EXPECT_DOUBLE_EQ(control->buttonCornerRadius(), 22);
    EXPECT_EQ(control->height(), 44);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1: the control spans
    // rows 485 to 528, and 568 - 528 - 1 = 39.
    EXPECT_EQ(p.pager->height() - control->geometry().bottom() - 1, 39);
    OnboardingView* texts = p.pager->currentPage()->onboardingView();
    EXPECT_DOUBLE_EQ(texts->titleTop()->constant(), 58);
    EXPECT_EQ(texts->titleLabel()->mapTo(p.pager, QPoint(0, 0)).y(), 58);
    EXPECT_EQ(texts->titleLabel()->font().pixelSize(), 26);
    EXPECT_EQ(texts->subTitleLabel()->font().pixelSize(), 17);
    EXPECT_EQ(control->buttonLabel()->font().pixelSize(), 16);
    ASSERT_TRUE(p.player(0)->queuePlayer());
    EXPECT_NE(p.player(0)->queuePlayer()->currentItem()->composition().tracks().size(), 0u);
}

TEST(OnboardingPager, MetricsTableRows) {
    struct Row {
        double height;
        OnboardingSizes sizes;
    };
    // Values are given by position and must follow the field order of OnboardingSizes. 896 and 926
    // share their metrics, while 1000 gets those of 812, so a taller screen does not simply mean
    // larger values.
    for (const Row& row :
         {Row{667, {60, 30, 20, 18, 272, 50, 40}}, Row{736, {60, 30, 20, 18, 272, 50, 40}},
          Row{812, {90, 30, 20, 18, 272, 50, 70}}, Row{844, {100, 30, 20, 18, 272, 50, 70}},
          Row{896, {110, 34, 22, 18, 272, 50, 70}}, Row{926, {110, 34, 22, 18, 272, 50, 70}},
          Row{1000, {90, 30, 20, 18, 272, 50, 70}}}) {
        ScreenSize screen(390, row.height);
        const OnboardingSizes s = OnboardingSizes::current();
        EXPECT_EQ(s.titleTop, row.sizes.titleTop) << row.height;
        EXPECT_EQ(s.titleFontSize, row.sizes.titleFontSize) << row.height;
        EXPECT_EQ(s.subtitleFontSize, row.sizes.subtitleFontSize) << row.height;
        EXPECT_EQ(s.buttonHeight, row.sizes.buttonHeight) << row.height;
        EXPECT_EQ(s.buttonBarBottom, row.sizes.buttonBarBottom) << row.height;
    }
}

TEST(OnboardingPager, TheTermsLinkOnTheFirstPageAsksForTheWebPage) {
    Pager p;
    QWidget* presentedOver = nullptr;
    p.pager->setWebControllerPresenter([&](QWidget* presenter) { presentedOver = presenter; });
    OnboardingView* first = p.pager->pageViewControllers()[0]->onboardingView();
    EXPECT_TRUE(first->termsLabel()->isVisible());
    // The second page is not the current one, so isVisible() could be false for that reason alone;
    // isVisibleTo() asks about the label relative to its page.
    EXPECT_FALSE(p.pager->pageViewControllers()[1]->onboardingView()->termsLabel()->isVisibleTo(
        p.pager->pageViewControllers()[1]));
    // Emitted directly in place of a mouse click; the presenter set above catches the request.
    emit first->termsLabel()->linkActivated("terms");
    EXPECT_TRUE(p.model->isNeedOpenWebController().value());
    EXPECT_EQ(presentedOver, p.pager.data());
}

}  // namespace
}  // namespace vantro
