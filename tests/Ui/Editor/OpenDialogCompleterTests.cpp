#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTest>

#include "EditorFixture.h"

namespace vantro::test {
namespace {

QWidget* shownCompleterList() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && qobject_cast<QAbstractItemView*>(w))
            return w;
    }
    return nullptr;
}

// A path typed into the open dialog brings up the file-name completer's list; once the dialog
// has answered, no list is left over the editor.
TEST(OpenDialog, NoFileNameListIsLeftOnceItAnswers) {
    EditorFixture f;
    f.defaults->setBool(RedactorScreen::kWasShowedHelpViewKey, true);
    const std::string clip = f.clip("typed-clip");
    f.defaults->setArray(RedactorScreen::kLastVideoFolderKey,
                         {DefaultsValue(std::string(f.dir.path().string()))});
    f.screen->activateWindow();
    f.screen->openPhotoPicker();
    QFileDialog* dialog = f.screen->picker();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, 2000));
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    // The dialog reads its folder on a thread of its own: the completer knows the clip once
    // the folder is read.
    auto* files = dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    ASSERT_TRUE(waitUntil(
        [&] {
            const QModelIndex folder = files->index(QString::fromStdString(f.dir.path().string()));
            return files->index(QString::fromStdString(clip)).isValid() &&
                   files->rowCount(folder) > 0;
        },
        20000));
    name->setFocus();
    QTest::keyClicks(name, "typed");
    ASSERT_TRUE(waitUntil([&] { return shownCompleterList() != nullptr; }, 20000))
        << "the completer never listed the clip";
    // The list's first name taken, then Enter opens it.
    QWidget* list = shownCompleterList();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(name->text().toStdString(), "typed-clip.mp4");
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        const auto& a = f.hub().videoAsset.value();
        return a && a->url() == clip;
    })) << "the typed file was not opened";
    spinFor(100);
    EXPECT_EQ(shownCompleterList(), nullptr);
}

}  // namespace
}  // namespace vantro::test
