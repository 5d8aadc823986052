#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

#include "App/ControllersFactory.h"
#include "App/Onboarding/OnboardingTestSupport.h"
#include "App/PoliticsTermController.h"
#include "App/PoliticsTermNavigationController.h"
#include "App/SettingsPage.h"
#include "App/Translations.h"
#include "Core/Resources.h"
#include "Flows/Onboarding/OnboardingView.h"
#include "Flows/Onboarding/PageView.h"
#include "Flows/Onboarding/PaggingViewController.h"
#include "Music/MemoryUserDefaults.h"

namespace vantro {
namespace {

using test::waitUntil;

TEST(PoliticsTermController, TheDefaultAddressIsTheInstalledTermsFolder) {
    const std::string address = PoliticsTermController::defaultTermsURL();
    const QUrl url(QString::fromStdString(address));
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_TRUE(url.path().endsWith("/terms/")) << address;
    // Fails when the terms were not installed, which the tests that wait for their title also
    // depend on.
    auto request = PoliticsTermController::requestURL(address);
    ASSERT_TRUE(request);
    EXPECT_TRUE(std::filesystem::exists(request->toLocalFile().toStdString()))
        << "the terms are installed with the application: " << request->toString().toStdString();

    struct Case {
        std::string text;
        bool loads;
    };
    for (const Case& c :
         {Case{"https://vantro.example/terms/", true}, Case{"http://127.0.0.1:9/terms/", true},
          Case{"javascript:alert(1)", false}, Case{"not an address", false},
          Case{"http://[::1", false}, Case{"ftp://example.org/terms/", false}, Case{"", false}}) {
        EXPECT_EQ(PoliticsTermController::requestURL(c.text).has_value(), c.loads) << c.text;
    }
}

// The installed terms come in the interface's language: German where it speaks German, English
// where there is no page in its language.
TEST(PoliticsTermController, TheInstalledTermsAreInTheInterfacesLanguage) {
    test::qtTestApp();
    const QString folder =
        QUrl(QString::fromStdString(PoliticsTermController::defaultTermsURL())).toLocalFile();
    EXPECT_TRUE(PoliticsTermController::folderPage(folder, "de").endsWith("/index_de.html"));
    EXPECT_TRUE(PoliticsTermController::folderPage(folder, "fr").endsWith("/index.html"))
        << "no French page: the English one";
    EXPECT_TRUE(PoliticsTermController::folderPage(folder, "en").endsWith("/index.html"));
    for (const auto& [locale, page, title] : {std::tuple{QLocale(QLocale::German, QLocale::Austria),
                                                         "index_de.html", "Nutzungsbedingungen"},
                                              std::tuple{QLocale(QLocale::French, QLocale::France),
                                                         "index.html", "Vantro Terms of Use"}}) {
        SCOPED_TRACE(page);
        Translations::install(locale);
        auto request =
            PoliticsTermController::requestURL(PoliticsTermController::defaultTermsURL());
        ASSERT_TRUE(request);
        EXPECT_EQ(request->fileName(), page);
        {
            auto* shown = new PoliticsTermController;
            QWidget window;
            window.resize(390, 844);
            window.show();
            QPointer<PoliticsTermNavigationController> navigation =
                new PoliticsTermNavigationController(shown);
            navigation->presentOver(&window, true);
            EXPECT_TRUE(waitUntil([&] { return shown->windowTitle() == title; }, 30000))
                << shown->windowTitle().toStdString();
            delete navigation.data();
            test::spinFor(150);
        }
        Translations::remove();
    }
}

struct Presented {
    QApplication& app = test::qtTestApp();
    QWidget window;
    // Null once a dismissal has destroyed the navigation, so the destructor's delete then does
    // nothing. The plain page pointer is not used by the tests after a dismissal has begun.
    QPointer<PoliticsTermNavigationController> navigation;
    PoliticsTermController* page = nullptr;

    explicit Presented(std::optional<std::string> address = std::nullopt) {
        window.resize(390, 844);
        window.show();
        page = new PoliticsTermController;
        if (address)
            page->setTermsURL(*address);
        navigation = new PoliticsTermNavigationController(page);
        navigation->presentOver(&window, true);
    }
    // The web engine finishes closing a page on its own threads: given time before the next test
    // or the process's exit.
    ~Presented() {
        delete navigation.data();
        test::spinFor(150);
    }
};

bool webEngineMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libQt6WebEngineCore") != std::string::npos)
            return true;
    return false;
}

// Read before main(): a program that links the web engine has it mapped from the start.
const bool webEngineMappedAtStart = webEngineMapped();

TEST(PoliticsTermController, TheWebEngineIsLoadedOnlyWhenThePageIsFirstShown) {
    EXPECT_FALSE(webEngineMappedAtStart) << "the editor does not link the web engine";
    QApplication& app = test::qtTestApp();
    (void)app;
    const bool openedEarlier = webEngineMapped();
    QWidget window;
    window.resize(390, 844);
    QPointer<PaggingViewController> pager =
        ControllersFactory::makeOnboarding(std::make_shared<MemoryUserDefaults>());
    pager->setParent(&window);
    window.show();
    if (!openedEarlier) {
        EXPECT_FALSE(webEngineMapped()) << "the first screen needs no web engine";
    }
    Presented p;
    EXPECT_TRUE(webEngineMapped());
    ASSERT_TRUE(waitUntil([&] { return p.page->windowTitle() == "Vantro Terms of Use"; }, 30000));
    delete pager.data();
}

TEST(PoliticsTermController, ShowsTheInstalledTermsTitledByThePageAndDoneClosesIt) {
    Presented p;
    // The title comes from the loaded document, so a non-empty one also tells that loading got
    // that far. The long limit covers the start of the web engine.
    ASSERT_TRUE(waitUntil([&] { return !p.page->windowTitle().isEmpty(); }, 30000))
        << "the installed page loads offscreen";
    EXPECT_EQ(p.page->windowTitle(), "Vantro Terms of Use");
    EXPECT_EQ(p.navigation->titleLabel()->text(), "Vantro Terms of Use");
    EXPECT_TRUE(p.navigation->navigationBar()->isVisible());
    EXPECT_EQ(p.navigation->leftBarButton()->text(), "Done");
    EXPECT_TRUE(p.navigation->leftBarButton()->isVisible());
    EXPECT_EQ(p.page->wkWebView()->parentWidget(), p.page);
    ASSERT_TRUE(waitUntil([&] { return p.navigation->pos() == QPoint(0, 0); }, 2000));
    EXPECT_EQ(p.navigation->size(), p.window.size()) << "full screen";

    p.navigation->leftBarButton()->click();
    EXPECT_TRUE(p.navigation) << "dismissed with an animation";
    ASSERT_TRUE(waitUntil([&] { return p.navigation.isNull(); }, 3000));
}

// A page's long title is cut at its end between the bar's buttons, whole in the tooltip.
TEST(PoliticsTermController, ALongTitleIsElidedBetweenTheButtons) {
    Presented p(std::string("javascript:alert(1)"));  // nothing loads to title it meanwhile
    const QString title = "Allgemeine Nutzungsbedingungen und Datenschutzhinweise von Vantro";
    p.page->setWindowTitle(title);
    QLabel* label = p.navigation->titleLabel();
    EXPECT_TRUE(label->text().endsWith(u'…')) << label->text().toStdString();
    EXPECT_TRUE(title.startsWith(label->text().chopped(1)));
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    EXPECT_EQ(label->toolTip(), title);
    const QRect done(p.navigation->leftBarButton()->geometry());
    EXPECT_LT(done.right(), label->geometry().left()) << "apart from Done";
    p.page->setWindowTitle("Terms");
    EXPECT_EQ(label->text(), "Terms");
    EXPECT_TRUE(label->toolTip().isEmpty());
}

TEST(PoliticsTermController, TheBarIsOnlyShownWhileThePageIs) {
    Presented p;
    EXPECT_TRUE(p.navigation->navigationBar()->isVisible());
    // The bar has to follow the page's visibility at once, with no wait in between.
    p.page->hide();
    EXPECT_TRUE(p.navigation->isNavigationBarHidden());
    p.page->show();
    EXPECT_FALSE(p.navigation->isNavigationBarHidden());
}

TEST(PoliticsTermController, AnAddressThatCannotBeParsedLoadsNothing) {
    // Installed before Presented, whose constructor hands over the address and may already print
    // the refusal.
    testing::ConsoleCapture console;
    Presented p(std::string("javascript:alert(1)"));
    EXPECT_TRUE(p.page->loadedURL().isEmpty());
    EXPECT_TRUE(console.contains("not an http(s) or file address"));
    EXPECT_EQ(p.navigation->leftBarButton()->text(), "Done") << "the page can still be closed";
    // Closing the page itself takes the navigation down too, as Done does.
    p.page->close();
    EXPECT_TRUE(waitUntil([&] { return p.navigation.isNull(); }, 3000));
}

TEST(PoliticsTermController, AnUnreachableAddressShowsThePageWithoutTitle) {
    Presented p(std::string("http://127.0.0.1:9/terms/"));
    EXPECT_EQ(p.page->loadedURL().toString(), "http://127.0.0.1:9/terms/");
    ASSERT_TRUE(p.page->wkWebView());
    QSignalSpy finished(p.page->wkWebView(), SIGNAL(loadFinished(bool)));
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }, 30000));
    EXPECT_NE(p.page->windowTitle(), "Vantro Terms of Use");
    p.navigation->leftBarButton()->click();
    EXPECT_TRUE(waitUntil([&] { return p.navigation.isNull(); }, 3000));
}

TEST(PoliticsTermController, TheOnboardingsTermsLinkOpensTheInstalledTermsOverThePager) {
    QApplication& app = test::qtTestApp();
    (void)app;
    QWidget window;
    window.resize(390, 844);
    QPointer<PaggingViewController> pager =
        ControllersFactory::makeOnboarding(std::make_shared<MemoryUserDefaults>());
    pager->setParent(&window);
    pager->setGeometry(window.rect());
    window.show();
    OnboardingView* first = pager->pageViewControllers()[0]->onboardingView();
    // The test sets no presenter of its own, so the link takes the way the factory prepared and
    // ends in a real web page.
    emit first->termsLabel()->linkActivated("terms");
    auto* navigation = window.findChild<PoliticsTermNavigationController*>();
    ASSERT_TRUE(navigation);
    auto* page = qobject_cast<PoliticsTermController*>(navigation->rootController());
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return page->windowTitle() == "Vantro Terms of Use"; }, 30000));
    const QObjectList& children = window.children();
    EXPECT_GT(children.indexOf(navigation), children.indexOf(pager.data())) << "over the pager";
    // The navigation goes first, then the pager it was presented over; the pause serves the same
    // purpose as the one in Presented.
    delete navigation;
    delete pager.data();
    test::spinFor(150);
}

TEST(PoliticsTermController, TheSettingsPageOffersTheTermsInAWindowOfTheirOwn) {
    test::qtTestApp();
    SettingsPage page(std::make_shared<MemoryUserDefaults>());
    page.show();
    emit page.termsLink()->linkActivated("terms");
    auto* navigation = page.findChild<PoliticsTermNavigationController*>();
    ASSERT_TRUE(navigation);
    // It is a child and a window at once: findChild() finds it under the page, yet it is
    // top-level.
    EXPECT_TRUE(navigation->isWindow()) << "beside the dialog, not under it";
    auto* terms = qobject_cast<PoliticsTermController*>(navigation->rootController());
    ASSERT_TRUE(terms);
    ASSERT_TRUE(waitUntil([&] { return terms->windowTitle() == "Vantro Terms of Use"; }, 30000));
    // Watches for the deletion, since the raw pointer must not be read once the window is gone.
    QPointer<PoliticsTermNavigationController> open(navigation);
    navigation->leftBarButton()->click();
    EXPECT_TRUE(open->isHidden()) << "Done closes it";
    // The test's click comes from outside the event loop: its deferred delete is run by hand.
    EXPECT_TRUE(waitUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return open.isNull();
        },
        3000));
    test::spinFor(150);
}

}  // namespace
}  // namespace vantro
