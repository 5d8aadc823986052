#include "App/StopSaveQuestion.h"

#include <QCoreApplication>
#include <QPushButton>

#include "Flows/Common/AppDialog.h"

namespace vantro {

namespace {
constexpr const char* kName = "stopSaveQuestion";
}  // namespace

bool StopSaveQuestion::isAsked(QWidget* window) {
    for (auto* asked : window->findChildren<AppDialog*>(kName)) {
        if (asked->isVisible())
            return true;
    }
    return false;
}

void StopSaveQuestion::ask(QWidget* window, std::function<void()> stop) {
    if (isAsked(window))
        return;
    auto* dialog = new AppDialog(window);
    dialog->setObjectName(kName);
    dialog->setTitle(
        QCoreApplication::translate("vantro::AppDelegate", "The video is still being saved."));
    dialog->setText(QCoreApplication::translate(
        "vantro::AppDelegate", "Stop the save and quit? Your edit is kept as a draft."));
    QPushButton* keep =
        dialog->addButton(QCoreApplication::translate("vantro::AppDelegate", "Keep saving"),
                          AppDialog::Role::primary);
    QPushButton* stopButton =
        dialog->addButton(QCoreApplication::translate("vantro::AppDelegate", "Stop and quit"));
    dialog->setCancelButton(keep);
    QObject::connect(dialog, &AppDialog::finished, dialog,
                     [stopButton, stop = std::move(stop)](QPushButton* answer) {
                         if (answer == stopButton && stop)
                             stop();
                     });
    dialog->open();
}

}  // namespace vantro
