#include "App/DialogTour.h"

#include <QProcess>

#include <filesystem>
#include <memory>

#include "App/AppStoreReviewDialog.h"
#include "App/LibraryPermissionDialog.h"
#include "App/PhoneWindow.h"
#include "App/SettingsPage.h"
#include "App/StopSaveQuestion.h"
#include "Core/RedactorMediator.h"
#include "Core/UserDefaults.h"
#include "Flows/Common/AppDialog.h"
#include "Flows/RedactorScreen/Controller/RedactorScreen.h"
#include "Flows/RedactorScreen/Views/Player/PlayerView.h"
#include "Platform/FolderPhotoLibrary.h"

namespace vantro {
namespace fs = std::filesystem;

namespace {

bool dialogShown(Tour::Stage& s, const char* name) {
    for (auto* dialog : s.window->findChildren<AppDialog*>(name)) {
        if (dialog->isVisible())
            return true;
    }
    return false;
}

void openWithoutHelp(Tour::Stage& s) {
    s.defaults->setBool(RedactorScreen::kWasShowedHelpViewKey, true);
}

void showClip(Tour::Stage& s) {
    s.editor->openFile(s.clip);
    Tour::waitFor(
        [&] { return s.editor->playerView() && s.editor->playerView()->paintedFrames(); });
}

}  // namespace

void appendDialogTourStates(std::vector<Tour::State>& states) {
    states.push_back(
        {"library-permission", openWithoutHelp,
         [](Tour::Stage& s) {
             showClip(s);
             // Held by the state's window: it asks once and answers nobody.
             auto* prompt = new LibraryPermissionDialog(
                 "/home/someone/Videos/A folder with a long name/Vantro", s.window);
             prompt->askAddOnlyAccess({});
             QObject::connect(s.window, &QObject::destroyed, [prompt] { delete prompt; });
         },
         [](Tour::Stage& s) { return dialogShown(s, "libraryPermissionDialog"); }, 300});
    states.push_back({"settings-page",
                      [](Tour::Stage& s) {
                          openWithoutHelp(s);
                          // A folder too long for its field: shown with its middle left out.
                          s.defaults->setArray(
                              FolderPhotoLibrary::kFolderKey,
                              {DefaultsValue(std::string(
                                  "/home/someone/Videos/A folder with a long name/Vantro"))});
                      },
                      [](Tour::Stage& s) {
                          showClip(s);
                          SettingsPageOpener(s.defaults, s.window).openSettings();
                      },
                      [](Tour::Stage& s) {
                          auto* page = s.window->findChild<SettingsPage*>();
                          return page && page->isVisible();
                      },
                      300});
    states.push_back({"rating-prompt", openWithoutHelp,
                      [](Tour::Stage& s) {
                          showClip(s);
                          new AppStoreReviewDialog(s.window);
                      },
                      [](Tour::Stage& s) { return dialogShown(s, "appStoreReviewPrompt"); }, 300});
    states.push_back({"sound-file-question", openWithoutHelp,
                      [](Tour::Stage& s) {
                          showClip(s);
                          const std::string sound =
                              (fs::path(s.stateFolder) / "Summer walk.wav").string();
                          QProcess ffmpeg;
                          ffmpeg.start("ffmpeg", {"-nostdin", "-loglevel", "error", "-y", "-f",
                                                  "lavfi", "-i", "sine=frequency=440:duration=2",
                                                  QString::fromStdString(sound)});
                          ffmpeg.waitForFinished(30000);
                          s.editor->openFile(sound);
                      },
                      [](Tour::Stage& s) { return dialogShown(s, "musicInsteadQuestion"); }, 300});
    // The window closed while the movie is being written.
    states.push_back({"stop-save-question", openWithoutHelp,
                      [](Tour::Stage& s) {
                          showClip(s);
                          Tour::hubOf(s).isSaved = false;
                          StopSaveQuestion::ask(s.window, {});
                      },
                      [](Tour::Stage& s) { return dialogShown(s, "stopSaveQuestion"); }, 300});
}

}  // namespace vantro
