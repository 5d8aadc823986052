#include "App/DraftTour.h"

#include <QListWidget>

#include <chrono>
#include <filesystem>

#include "App/ControllersFactory.h"
#include "App/PhoneWindow.h"
#include "Core/UserDefaults.h"
#include "Engine/DraftCodec.h"
#include "Engine/DraftFiles.h"
#include "Flows/Common/AppDialog.h"
#include "Flows/RedactorScreen/Controller/RedactorScreen.h"
#include "Flows/RedactorScreen/Views/AddVideo/AddVideoViewModel.h"
#include "Flows/RedactorScreen/Views/AddVideo/DraftListView.h"

namespace vantro {
namespace fs = std::filesystem;

namespace {

// A draft of VIDEO (which need not exist) edited MINUTES ago, with a slow stretch and an effect.
void writeDraft(const std::string& folder, const std::string& video, int minutes) {
    Draft d;
    std::string error;
    if (auto source = DraftFiles::identify(video, &error))
        d.source = *source;
    d.source.path = video;
    d.editedAtMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count() -
                   int64_t{minutes} * 60000;
    d.speeds.assign(80, 1.0);
    d.effects.assign(80, Effect::none);
    for (int i = 10; i < 40; ++i)
        d.speeds[static_cast<size_t>(i)] = 0.5;
    for (int i = 50; i < 60; ++i)
        d.effects[static_cast<size_t>(i)] = Effect::rainbow;
    for (size_t i = 0; i < d.speeds.size(); ++i)
        d.editedSeconds += 0.1 / d.speeds[i];
    DraftFiles::writeAtomically(DraftFiles::fileFor(folder, video), DraftCodec::encode(d), nullptr);
}

// Three drafts: of the tour's clip, of a copy of it and of a video that is gone.
void writeThreeDrafts(Tour::Stage& s) {
    s.defaults->setBool(AddVideoViewModel::kWasRedactedFirstVideoKey, true);
    const fs::path folder = fs::path(s.stateFolder) / "drafts";
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string beach = (fs::path(s.stateFolder) / "Beach day.mp4").string();
    fs::copy_file(s.clip, beach, ec);
    writeDraft(folder.string(), s.clip, 4);
    writeDraft(folder.string(), beach, 180);
    writeDraft(folder.string(), "/media/old card/Holiday 2025.mov", 60 * 24 * 9);
    ControllersFactory::keepDrafts(folder.string());
}

bool listShown(Tour::Stage& s) {
    auto* list = s.editor->draftListView();
    return list && list->isVisible() && list->entries().size() == 3;
}

bool dialogShown(Tour::Stage& s, const char* name) {
    for (auto* dialog : s.window->findChildren<AppDialog*>(name)) {
        if (dialog->isVisible())
            return true;
    }
    return false;
}

}  // namespace

void appendDraftTourStates(std::vector<Tour::State>& states) {
    states.push_back({"add-video-drafts", writeThreeDrafts, [](Tour::Stage&) {}, listShown, 300});
    // The draft whose video is gone, chosen from the list.
    states.push_back({"stale-draft-question", writeThreeDrafts,
                      [](Tour::Stage& s) {
                          Tour::waitFor([&] { return listShown(s); });
                          auto* list = s.editor->draftListView();
                          for (int row = 0; row < static_cast<int>(list->entries().size()); ++row) {
                              if (!list->entries()[static_cast<size_t>(row)].problem.empty())
                                  emit list->list()->itemClicked(list->list()->item(row));
                          }
                      },
                      [](Tour::Stage& s) { return dialogShown(s, "staleDraftQuestion"); }, 300});
    // A video opened again that has a draft.
    states.push_back({"continue-draft-question",
                      [](Tour::Stage& s) {
                          s.defaults->setBool(AddVideoViewModel::kWasRedactedFirstVideoKey, true);
                          s.defaults->setBool(RedactorScreen::kWasShowedHelpViewKey, true);
                          const fs::path folder = fs::path(s.stateFolder) / "drafts";
                          std::error_code ec;
                          fs::create_directories(folder, ec);
                          writeDraft(folder.string(), s.clip, 4);
                          ControllersFactory::keepDrafts(folder.string());
                      },
                      [](Tour::Stage& s) { s.editor->openFile(s.clip); },
                      [](Tour::Stage& s) { return dialogShown(s, "continueDraftQuestion"); }, 300});
}

}  // namespace vantro
