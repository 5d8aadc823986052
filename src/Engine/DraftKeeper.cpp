#include "Engine/DraftKeeper.h"

#include "Core/MainQueue.h"
#include "Core/RedactorMediator.h"
#include "Engine/DraftFiles.h"
#include "Engine/DraftWriter.h"
#include "Media/Asset.h"

namespace vantro {

std::shared_ptr<DraftKeeper> DraftKeeper::make(EditingSession session,
                                               std::shared_ptr<DraftWriter> writer,
                                               std::string folder,
                                               SessionDraft::CatalogueTagOf catalogueTagOf) {
    std::shared_ptr<DraftKeeper> keeper(new DraftKeeper(
        std::move(session), std::move(writer), std::move(folder), std::move(catalogueTagOf)));
    keeper->subscribe();
    return keeper;
}

DraftKeeper::DraftKeeper(EditingSession session, std::shared_ptr<DraftWriter> writer,
                         std::string folder, SessionDraft::CatalogueTagOf catalogueTagOf)
    : session_(std::move(session)),
      writer_(std::move(writer)),
      folder_(std::move(folder)),
      catalogueTagOf_(std::move(catalogueTagOf)) {}

void DraftKeeper::subscribe() {
    auto& hub = *session_.redactorMediator;
    auto onChange = [this](bool, auto) { changed(); };
    // The flags are assigned on every push, pop and redo, after the slices have changed.
    hub.isSpeedUndoEnabled.bind(lifetime_, true, {kNew}, onChange);
    hub.isEffectUndoEnabled.bind(lifetime_, true, {kNew}, onChange);
    hub.isSpeedRedoEnabled.bind(lifetime_, true, {kNew}, onChange);
    hub.isEffectRedoEnabled.bind(lifetime_, true, {kNew}, onChange);
    hub.soundChanged.bind(lifetime_, true, {kNew}, [this](uint64_t, auto) { changed(); });
}

void DraftKeeper::changed() {
    if (scheduled_)
        return;
    scheduled_ = true;
    std::weak_ptr<DraftKeeper> weak = weak_from_this();
    mainQueue().async([weak] {
        if (auto self = weak.lock()) {
            self->scheduled_ = false;
            self->keepNow();
        }
    });
}

std::string DraftKeeper::currentFile() const {
    auto asset = session_.redactorMediator->videoAsset.value();
    if (!asset || folder_.empty())
        return {};
    return DraftFiles::fileFor(folder_, asset->url());
}

void DraftKeeper::keepNow() {
    const std::string file = currentFile();
    if (file.empty())
        return;
    auto draft = SessionDraft::capture(session_, catalogueTagOf_);
    if (!draft)
        return;
    const bool edited = draft->speedHistory.size() > 1 || draft->effectHistory.size() > 1 ||
                        !draft->speedRedo.empty() || !draft->effectRedo.empty() || draft->music ||
                        draft->videoVolume != 1.0f;
    if (!edited)
        return;
    writer_->submit(file, std::move(*draft));
}

}  // namespace vantro
