#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include "App/LibraryPermissionDialog.h"
#include "support/QtTestApp.h"

namespace vantro {
namespace {

QMessageBox* shownBox() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// A long library folder is written with its start and its end and an ellipsis between, the
// whole path in the tooltip; a short one as it is.
TEST(LibraryPermissionDialog, ElidesALongFolderInTheMiddle) {
    test::qtTestApp();
    const std::string longFolder =
        "/home/someone/" + std::string(30, 'v') + "/" + std::string(30, 'w') + "/My Videos";
    for (const std::string& folder : {longFolder, std::string("/home/me/Videos")}) {
        QWidget parent;
        LibraryPermissionDialog dialog(folder, &parent);
        dialog.askAddOnlyAccess([](bool) {});
        QMessageBox* box = shownBox();
        ASSERT_NE(box, nullptr);
        const QString text = box->text();
        EXPECT_TRUE(text.contains("/home/")) << text.toStdString();
        EXPECT_EQ(box->toolTip().toStdString(), folder);
        if (folder == longFolder) {
            EXPECT_TRUE(text.contains(QChar(0x2026))) << text.toStdString();
            EXPECT_TRUE(text.contains("My Videos?")) << text.toStdString();
        } else {
            EXPECT_TRUE(text.contains(QString::fromStdString(folder))) << text.toStdString();
        }
        box->reject();
        QApplication::processEvents();
    }
}

}  // namespace
}  // namespace vantro
