#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>

#include "App/Onboarding/OnboardingTestSupport.h"
#include "App/PoliticsTermController.h"
#include "App/PoliticsTermNavigationController.h"
#include "App/SettingsPage.h"
#include "Flows/Common/KeyboardFocus.h"
#include "Music/MemoryUserDefaults.h"

namespace vantro {
namespace {

using test::waitUntil;

TEST(EscapeCloses, TheTermsPagePresentedOverTheWindowWhereverItsFocusIs) {
    test::qtTestApp();
    KeyboardFocus::install();
    QWidget window;
    window.resize(390, 844);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 2000));
    QPointer<PoliticsTermNavigationController> navigation =
        PoliticsTermController::present(&window);
    ASSERT_TRUE(waitUntil([&] { return navigation && navigation->pos() == QPoint(0, 0); }, 3000));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && navigation->isAncestorOf(focus)) << "the page takes the focus";
    QTest::keyClick(focus, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return navigation.isNull(); }, 3000));
}

TEST(EscapeCloses, TheSettingsPageWithoutStoringAnything) {
    test::qtTestApp();
    auto defaults = std::make_shared<MemoryUserDefaults>();
    SettingsPage page(defaults);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page, 2000));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &page,
                    Qt::Key_Escape);
    EXPECT_FALSE(page.isVisible());
    EXPECT_EQ(page.result(), QDialog::Rejected);
    EXPECT_FALSE(defaults->arrayForKey("screenSize").has_value());
}

}  // namespace
}  // namespace vantro
