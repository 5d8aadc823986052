#pragma once

#include <memory>
#include <string>

#include "Core/Lifetime.h"
#include "Engine/EditingSession.h"
#include "Engine/SessionDraft.h"

namespace vantro {

class DraftWriter;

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
