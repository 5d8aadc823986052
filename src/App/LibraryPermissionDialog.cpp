#include "App/LibraryPermissionDialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include "Flows/Common/AppDialog.h"

namespace vantro {

LibraryPermissionDialog::LibraryPermissionDialog(std::string folder, QWidget* parent)
    : folder_(std::move(folder)), parent_(parent) {}

void LibraryPermissionDialog::askAddOnlyAccess(std::function<void(bool granted)> answer) {
    auto* dialog = new AppDialog(parent_);
    dialog->setObjectName("libraryPermissionDialog");
    dialog->setAccessibleName(
        QCoreApplication::translate("vantro::LibraryPermissionDialog", kTitle));
    // A long folder keeps its start and its end, with the whole path in the tooltip.
    const QString folder = QString::fromStdString(folder_);
    const int room = std::min(kPathWidth, dialog->contentWidth());
    const QString shown =
        dialog->titleLabel()->fontMetrics().elidedText(folder, Qt::ElideMiddle, room);
    dialog->setTitle(QCoreApplication::translate("vantro::LibraryPermissionDialog",
                                                 "Allow Vantro to add videos to %1?")
                         .arg(shown));
    dialog->titleLabel()->setToolTip(folder);
    dialog->setText(QCoreApplication::translate(
        "vantro::LibraryPermissionDialog",
        "Saved videos are copied there; nothing in it is changed or removed."));
    QPushButton* allow =
        dialog->addButton(QCoreApplication::translate("vantro::LibraryPermissionDialog", "Allow"),
                          AppDialog::Role::primary);
    dialog->setCancelButton(dialog->addButton(
        QCoreApplication::translate("vantro::LibraryPermissionDialog", "Don't Allow")));
    QObject::connect(dialog, &AppDialog::finished, dialog, [allow, answer](QPushButton* clicked) {
        if (answer)
            answer(clicked == allow);
    });
    dialog->open();
}

}  // namespace vantro
