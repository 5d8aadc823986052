#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Lifetime.h"
#include "Engine/EditingSession.h"
#include "Engine/SessionDraft.h"

namespace vantro {

class DraftWriter;
struct PixelBuffer;

// One row of the list of drafts: the draft (none when it cannot be read), why it cannot be
// continued (empty when it can) and a still of its video.
struct DraftEntry {
    std::string file;
    std::optional<Draft> draft;
    std::string problem;
    std::shared_ptr<const PixelBuffer> thumbnail;
};

// Keeps the draft of one editing session: after every change (a stroke laid, an undo, a redo, the
// music or a volume) it takes the session's state on the next turn of the main queue, so a burst
// of changes makes one draft, and hands it to the writer. A video that was only opened, with
// nothing changed, gets no draft. Main thread.
class DraftKeeper : public std::enable_shared_from_this<DraftKeeper> {
  public:
    static std::shared_ptr<DraftKeeper> make(EditingSession session,
                                             std::shared_ptr<DraftWriter> writer,
                                             std::string folder,
                                             SessionDraft::CatalogueTagOf catalogueTagOf = {});
    DraftKeeper(const DraftKeeper&) = delete;
    DraftKeeper& operator=(const DraftKeeper&) = delete;

    // Takes and hands over the draft now (when there is anything to keep).
    void keepNow();
    // The draft file of the loaded video; empty without one.
    std::string currentFile() const;
    // Whether the loaded video has anything a draft would keep.
    bool hasEdits();

    // The drafts of the folder, newest first, at most `limit`, each with a still of its video
    // no larger than `thumbnailSide`; `done` runs on the main thread. The reading, the checks of
    // the videos and the stills happen on the writer thread.
    void listDrafts(size_t limit, int thumbnailSide,
                    std::function<void(std::vector<DraftEntry>)> done);
    // The draft of VIDEO when there is one that fits the file as it is now; `done` on the main
    // thread.
    void findDraft(const std::string& video, std::function<void(std::optional<Draft>)> done);
    void removeDraft(const std::string& file);
    // Puts the draft back into the session, whose video must be the draft's (just loaded).
    bool continueDraft(const Draft& draft, std::string* error);

  private:
    DraftKeeper(EditingSession session, std::shared_ptr<DraftWriter> writer, std::string folder,
                SessionDraft::CatalogueTagOf catalogueTagOf);
    void subscribe();
    void changed();

    EditingSession session_;
    std::shared_ptr<DraftWriter> writer_;
    std::string folder_;
    SessionDraft::CatalogueTagOf catalogueTagOf_;
    bool scheduled_ = false;
    Lifetime lifetime_;
};

}  // namespace vantro
