#include "App/DraftTour.h"

#include <chrono>
#include <filesystem>

#include "App/ControllersFactory.h"
#include "Core/UserDefaults.h"
#include "Engine/DraftCodec.h"
#include "Engine/DraftFiles.h"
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

}  // namespace

void appendDraftTourStates(std::vector<Tour::State>& states) {
    states.push_back(
        {"add-video-drafts",
         [](Tour::Stage& s) {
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
         },
         [](Tour::Stage&) {},
         [](Tour::Stage& s) {
             auto* list = s.editor->draftListView();
             return list && list->isVisible() && list->entries().size() == 3;
         },
         300});
}

}  // namespace vantro
