#include "Cli/DraftOptions.h"

#include <filesystem>

#include "Cli/MusicCommands.h"
#include "Engine/DraftCodec.h"
#include "Engine/DraftFiles.h"
#include "Engine/SessionDraft.h"

namespace vantro {
namespace fs = std::filesystem;

bool loadDraftOptions(RenderOptions& o, std::string* error) {
    auto file = DraftFiles::read(*o.draft);
    if (!file.draft) {
        *error = *o.draft + ": " + file.error;
        return false;
    }
    std::string why;
    if (!DraftFiles::sourceMatches(*file.draft, &why)) {
        *error = *o.draft + ": " + why + " (" + file.draft->source.path + ")";
        return false;
    }
    const Draft& d = *file.draft;
    o.input = d.source.path;
    std::error_code ec;
    if (!o.output.empty() && fs::exists(o.input, ec) && fs::equivalent(o.input, o.output, ec)) {
        *error = "-o: the output would overwrite the draft's video";
        return false;
    }
    if (d.music) {
        // A catalogue track is found (or fetched) by its tag; a file of the user's must still be
        // where it was.
        if (d.music->catalogueTag && isCatalogueTag(*d.music->catalogueTag)) {
            o.music = *d.music->catalogueTag;
            o.musicIsCatalogueTag = true;
        } else if (fs::is_regular_file(d.music->path, ec)) {
            o.music = d.music->path;
        } else {
            *error = *o.draft + ": the draft's music " + d.music->path + " is gone";
            return false;
        }
    }
    o.videoVolume = d.videoVolume;
    o.musicVolume = d.musicVolume;
    o.draftContent = d;
    return true;
}

bool saveJobDraft(EditingSession& session, const RenderOptions& o, std::string* error) {
    const std::optional<std::string> tag = o.musicIsCatalogueTag ? o.musicTag : std::nullopt;
    auto draft = SessionDraft::capture(session, [tag](const std::string&) { return tag; });
    if (!draft) {
        *error = "--save-draft: there is no session to keep";
        return false;
    }
    std::string why;
    auto source = DraftFiles::identify(o.input, &why);
    if (!source) {
        *error = "--save-draft: " + o.input + ": " + why;
        return false;
    }
    draft->source = *source;
    if (!DraftFiles::writeAtomically(*o.saveDraft, DraftCodec::encode(*draft), &why)) {
        *error = "--save-draft: " + *o.saveDraft + ": " + why;
        return false;
    }
    return true;
}

}  // namespace vantro
