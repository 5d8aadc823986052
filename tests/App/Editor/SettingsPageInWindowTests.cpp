#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "App/AppOptions.h"
#include "App/AppSettings.h"
#include "App/SettingsPage.h"
#include "Flows/Common/ScreenStack.h"
#include "Music/MemoryUserDefaults.h"
#include "support/QtTestApp.h"
#include "support/TestMedia.h"

namespace vantro {
namespace {

// Opened for the window, the page is drawn inside it, over the screen, every field within the
// narrowest screen's width; the screen under it keeps still, and Esc closes it.
TEST(SettingsPageInWindow, IsAPageInsideTheWindowThatEscCloses) {
    test::qtTestApp();
    QWidget window;
    window.resize(320, 568);
    auto* editor = new QWidget(&window);  // the screen under it
    editor->setGeometry(window.rect());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 2000));
    SettingsPageOpener(std::make_shared<MemoryUserDefaults>(), editor).openSettings();
    QPointer<SettingsPage> page = window.findChild<SettingsPage*>();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->isWindow());
    EXPECT_EQ(page->geometry(), window.rect());
    EXPECT_FALSE(isOnTopScreen(editor));
    for (QWidget* field : page->findChildren<QWidget*>()) {
        if (!qobject_cast<QComboBox*>(field) && !qobject_cast<QLineEdit*>(field) &&
            !qobject_cast<QPushButton*>(field))
            continue;
        if (!field->isVisible() || qobject_cast<QLineEdit*>(field->parentWidget()))
            continue;
        const QRect at(field->mapTo(page.data(), QPoint(0, 0)), field->size());
        EXPECT_GE(at.left(), 0) << field->metaObject()->className();
        EXPECT_LE(at.right(), page->width()) << field->metaObject()->className();
    }
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && page->isAncestorOf(focus)) << "the page takes the keys";
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page.isNull();
    }));
    EXPECT_TRUE(isOnTopScreen(editor));
}

// The scale box offers what the window takes: a kept scale at either end survives a save.
TEST(SettingsPageInWindow, TheScaleBoxCoversTheScalesTheWindowTakes) {
    vantro::testing::TempDir config;  // the music source goes to the settings file
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    test::qtTestApp();
    for (double scale : {AppOptions::kMinScale, AppOptions::kMaxScale}) {
        auto defaults = std::make_shared<MemoryUserDefaults>();
        AppSettings::setWindowScale(*defaults, scale);
        SettingsPage page(defaults);
        page.store();
        EXPECT_EQ(AppSettings::windowScale(*defaults).value_or(0), scale);
    }
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace vantro
