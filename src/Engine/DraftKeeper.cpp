#include "Engine/DraftKeeper.h"

#include "Core/MainQueue.h"
#include "Core/RedactorMediator.h"
#include "Effects/EffectFactory.h"
#include "Engine/DraftFiles.h"
#include "Engine/DraftWriter.h"
#include "Engine/SegmentManager.h"
#include "Media/ImageGenerator.h"

#include <filesystem>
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
    hub.trim.bind(lifetime_, true, {kNew}, [this](const auto&, auto) { changed(); });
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

namespace {

bool isEdited(const Draft& d) {
    return d.speedHistory.size() > 1 || d.effectHistory.size() > 1 || !d.speedRedo.empty() ||
           !d.effectRedo.empty() || d.music || d.videoVolume != 1.0f;
}

std::shared_ptr<const PixelBuffer> still(const std::string& video, int side) {
    auto asset = Asset::assetWithURL(video);
    if (!asset || asset->error())
        return nullptr;
    auto generator = ImageGenerator::make(asset);
    if (!generator)
        return nullptr;
    generator->setAppliesPreferredTrackTransform(true);
    generator->setMaximumSize(Size{static_cast<double>(side), static_cast<double>(side)});
    auto pixels = generator->copyPixels(MediaTime::zero(), nullptr);
    return pixels ? *pixels : nullptr;
}

}  // namespace

bool DraftKeeper::hasEdits() {
    auto draft = SessionDraft::capture(session_, catalogueTagOf_);
    return draft && isEdited(*draft);
}

void DraftKeeper::keepNow() {
    const std::string file = currentFile();
    if (file.empty())
        return;
    auto draft = SessionDraft::capture(session_, catalogueTagOf_);
    if (!draft || !isEdited(*draft))
        return;
    writer_->submit(file, std::move(*draft));
}

void DraftKeeper::listDrafts(size_t limit, int thumbnailSide,
                             std::function<void(std::vector<DraftEntry>)> done) {
    std::weak_ptr<DraftKeeper> weak = weak_from_this();
    writer_->post([folder = folder_, limit, thumbnailSide, done = std::move(done), weak] {
        std::vector<DraftEntry> entries;
        for (auto& file : DraftFiles::list(folder)) {
            if (entries.size() >= limit)
                break;
            DraftEntry entry;
            entry.file = file.path;
            entry.draft = std::move(file.draft);
            entry.problem = file.error;
            if (entry.draft && DraftFiles::sourceMatches(*entry.draft, &entry.problem))
                entry.thumbnail = still(entry.draft->source.path, thumbnailSide);
            entries.push_back(std::move(entry));
        }
        mainQueue().async([weak, done, entries = std::move(entries)]() mutable {
            if (weak.lock())
                done(std::move(entries));
        });
    });
}

void DraftKeeper::findDraft(const std::string& video,
                            std::function<void(std::optional<Draft>)> done) {
    std::weak_ptr<DraftKeeper> weak = weak_from_this();
    const std::string file = folder_.empty() ? std::string() : DraftFiles::fileFor(folder_, video);
    writer_->post([file, video = DraftFiles::absolutePath(video), done = std::move(done), weak] {
        std::optional<Draft> found;
        std::error_code ec;
        if (!file.empty() && std::filesystem::exists(file, ec)) {
            auto read = DraftFiles::read(file);
            if (read.draft && read.draft->source.path == video &&
                DraftFiles::sourceMatches(*read.draft, nullptr))
                found = std::move(read.draft);
        }
        mainQueue().async([weak, done, found = std::move(found)] {
            if (weak.lock())
                done(found);
        });
    });
}

void DraftKeeper::removeDraft(const std::string& file) {
    writer_->remove(file);
}

bool DraftKeeper::continueDraft(const Draft& draft, std::string* error) {
    auto asset = session_.redactorMediator->videoAsset.value();
    if (!asset || DraftFiles::absolutePath(asset->url()) != draft.source.path) {
        if (error)
            *error = "The draft's video is not the one open.";
        return false;
    }
    const Size size = session_.segmentManager->assetFrameSize();
    auto effects = std::make_shared<EffectFactory>(size.width, size.height);
    std::optional<std::string> music;
    if (draft.music) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(draft.music->path, ec)) {
            if (error)
                *error = "The draft's music " + draft.music->path + " is gone.";
            return false;
        }
        music = draft.music->path;
    }
    return SessionDraft::apply(
        session_, draft, [effects](Effect kind) { return effects->effectFor(kind); }, music, error);
}

}  // namespace vantro
