#include "App/LibraryPermissionDialog.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include "Flows/Common/DesktopWindow.h"

namespace vantro {

LibraryPermissionDialog::LibraryPermissionDialog(std::string folder, QWidget* parent)
    : folder_(std::move(folder)), parent_(parent) {}

void LibraryPermissionDialog::askAddOnlyAccess(std::function<void(bool granted)> answer) {
    auto* box = new QMessageBox(desktopWindow(parent_));
    box->setWindowTitle(QCoreApplication::translate("vantro::LibraryPermissionDialog", kTitle));
    box->setIcon(QMessageBox::Question);
    // A long folder keeps its start and its end, with the whole path in the tooltip.
    const QString folder = QString::fromStdString(folder_);
    const QString shown = box->fontMetrics().elidedText(folder, Qt::ElideMiddle, kPathWidth);
    box->setText(QCoreApplication::translate("vantro::LibraryPermissionDialog",
                                             "Allow Vantro to add videos to %1?")
                     .arg(shown));
    box->setToolTip(folder);
    box->setInformativeText(QCoreApplication::translate(
        "vantro::LibraryPermissionDialog",
        "Saved videos are copied there; nothing in it is changed or removed."));
    QPushButton* allow =
        box->addButton(QCoreApplication::translate("vantro::LibraryPermissionDialog", "Allow"),
                       QMessageBox::AcceptRole);
    box->addButton(QCoreApplication::translate("vantro::LibraryPermissionDialog", "Don't Allow"),
                   QMessageBox::RejectRole);
    box->setDefaultButton(allow);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box, [box, allow, answer](int) {
        if (answer)
            answer(box->clickedButton() == allow);
    });
    box->open();
}

}  // namespace vantro
