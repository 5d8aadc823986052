#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "App/AppOptions.h"
#include "App/AppSettings.h"
#include "App/SettingsPage.h"
#include "Flows/Common/PathLabel.h"
#include "Flows/Common/ScreenStack.h"
#include "Music/MemoryUserDefaults.h"
#include "Platform/FolderPhotoLibrary.h"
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
            !qobject_cast<PathLabel*>(field) && !qobject_cast<QPushButton*>(field))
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

// A long library folder shows its start and its end in the room it has, whole in the tooltip;
// "Choose…" sets another, which the page stores.
TEST(SettingsPageInWindow, TheLibraryFolderIsElidedInTheMiddleAndChosenWithTheButton) {
    test::qtTestApp();
    vantro::testing::TempDir dir;
    const std::string longFolder =
        dir.file("A folder with a rather long name/and another one under it/Vantro videos");
    std::filesystem::create_directories(longFolder);
    const std::string other = dir.file("Other");
    std::filesystem::create_directories(other);
    auto defaults = std::make_shared<MemoryUserDefaults>();
    defaults->setArray(FolderPhotoLibrary::kFolderKey, {DefaultsValue(longFolder)});
    QWidget window;
    window.resize(320, 568);
    auto* editor = new QWidget(&window);
    editor->setGeometry(window.rect());
    window.show();
    SettingsPageOpener(defaults, editor).openSettings();
    QPointer<SettingsPage> page = window.findChild<SettingsPage*>();
    ASSERT_TRUE(page);
    PathLabel* label = page->folderLabel();
    const QString full = QString::fromStdString(longFolder);
    ASSERT_TRUE(test::waitUntil([&] { return label->isVisible() && label->width() > 0; }));
    const QString shown = label->text();
    EXPECT_TRUE(shown.contains(u'…')) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(full.left(4))) << "keeps its start: " << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("videos")) << "keeps its end: " << shown.toStdString();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
    EXPECT_EQ(label->toolTip(), full);
    EXPECT_EQ(page->folder(), full);
    const QRect row(label->mapTo(page.data(), QPoint()), label->size());
    const QRect button(page->folderButton()->mapTo(page.data(), QPoint()),
                       page->folderButton()->size());
    EXPECT_LE(button.right(), page->width()) << "the button stays inside the page";
    EXPECT_LT(row.right(), button.left());
    EXPECT_TRUE(page->folderButton()->focusPolicy() & Qt::TabFocus) << "reached with Tab";

    // The button opens a folder dialog at the folder; its answer becomes the page's folder.
    page->folderButton()->click();
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        dialog = window.findChild<QFileDialog*>("settingsFolderDialog");
        return dialog && dialog->isVisible();
    }));
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), full);
    dialog->setDirectory(QString::fromStdString(other));
    QMetaObject::invokeMethod(dialog, "accept");  // as its Choose button does
    EXPECT_EQ(page->folder(), QString::fromStdString(other));
    EXPECT_EQ(label->toolTip(), QString::fromStdString(other));
    EXPECT_TRUE(label->text().endsWith("Other")) << label->text().toStdString();
    page->store();
    EXPECT_EQ(FolderPhotoLibrary::folderFromSettings(*defaults), other);
    delete page.data();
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
