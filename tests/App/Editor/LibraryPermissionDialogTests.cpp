#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <optional>

#include "App/LibraryPermissionDialog.h"
#include "Flows/Common/AppDialog.h"
#include "support/QtTestApp.h"

namespace vantro {
namespace {

AppDialog* shownDialog(QWidget& window) {
    for (auto* dialog : window.findChildren<AppDialog*>()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The question is drawn inside the window, on the narrowest screen too; a long library folder is
// written with its start and its end and an ellipsis between (the whole path in the tooltip), a
// short one as it is.
TEST(LibraryPermissionDialog, AsksInsideTheWindowWithALongFolderElidedInTheMiddle) {
    test::qtTestApp();
    const std::string longFolder =
        "/home/someone/" + std::string(30, 'v') + "/" + std::string(30, 'w') + "/My Videos";
    for (int width : {320, 390}) {
        for (const std::string& folder : {longFolder, std::string("/home/me/Videos")}) {
            SCOPED_TRACE(folder + " at " + std::to_string(width));
            QWidget window;
            window.resize(width, 568);
            window.show();
            LibraryPermissionDialog prompt(folder, &window);
            prompt.askAddOnlyAccess([](bool) {});
            AppDialog* dialog = shownDialog(window);
            ASSERT_NE(dialog, nullptr);
            EXPECT_FALSE(dialog->isWindow());
            EXPECT_TRUE(window.rect().contains(dialog->card()->geometry()));
            const QString text = dialog->titleLabel()->text();
            EXPECT_TRUE(text.contains("/home/")) << text.toStdString();
            EXPECT_EQ(dialog->titleLabel()->toolTip().toStdString(), folder);
            // No line of the question is wider than the card gives it.
            const QFontMetrics metrics = dialog->titleLabel()->fontMetrics();
            for (const QString& word : text.split(' '))
                EXPECT_LE(metrics.horizontalAdvance(word), dialog->titleLabel()->width())
                    << word.toStdString();
            if (folder == longFolder) {
                EXPECT_TRUE(text.contains(QChar(0x2026))) << text.toStdString();
                EXPECT_TRUE(text.contains("My Videos?")) << text.toStdString();
            } else {
                EXPECT_TRUE(text.contains(QString::fromStdString(folder))) << text.toStdString();
            }
            dialog->finish(nullptr);
        }
    }
}

// Allow grants; Don't Allow and Esc refuse.
TEST(LibraryPermissionDialog, TheAnswerIsTheButtonPressed) {
    test::qtTestApp();
    enum class Press { allow, dontAllow, escape };
    for (Press press : {Press::allow, Press::dontAllow, Press::escape}) {
        SCOPED_TRACE(static_cast<int>(press));
        QWidget window;
        window.resize(390, 844);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 2000));
        LibraryPermissionDialog prompt("/home/me/Videos", &window);
        std::optional<bool> answer;
        prompt.askAddOnlyAccess([&](bool granted) { answer = granted; });
        AppDialog* dialog = shownDialog(window);
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->buttons().size(), 2);
        EXPECT_TRUE(dialog->buttons()[0]->hasFocus()) << "Allow takes the keys";
        if (press == Press::allow)
            dialog->buttons()[0]->click();
        else if (press == Press::dontAllow)
            dialog->buttons()[1]->click();
        else
            QTest::keyClick(dialog->buttons()[0], Qt::Key_Escape);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, press == Press::allow);
        EXPECT_EQ(shownDialog(window), nullptr);
    }
}

}  // namespace
}  // namespace vantro
