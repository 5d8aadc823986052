#include "Engine/EditingSession.h"

#include "Core/RedactorMediator.h"
#include "Engine/ExportFolder.h"
#include "Engine/MediaManagerImpl.h"
#include "Engine/PlayersManagerImpl.h"
#include "Engine/RedactorScreenViewModelImpl.h"
#include "Engine/RedactorScreenViewsFactoryImpl.h"
#include "Engine/SegmentManagerImpl.h"
#include "Engine/UndoManager.h"
#include "Engine/VideoCompositorImpl.h"

namespace vantro {

EditingSession::EditingSession(Options options) {
    ExportFolder::removeAbandoned();
    redactorMediator = std::make_shared<RedactorMediator>();
    undoManager = UndoManager::make(redactorMediator);
    mediaManager = options.mediaManager ? options.mediaManager : MediaManagerImpl::shared();
    segmentManager = SegmentManagerImpl::make(redactorMediator, undoManager);
    playersManager = PlayersManagerImpl::make(redactorMediator, segmentManager,
                                              std::move(options.playerFactory));
    videoCompositor = VideoCompositorImpl::make(segmentManager, redactorMediator);
    viewsFactory = std::make_shared<RedactorScreenViewsFactoryImpl>(
        redactorMediator, playersManager, mediaManager, undoManager);
    viewModel = RedactorScreenViewModelImpl::make(viewsFactory, redactorMediator, undoManager,
                                                  playersManager, videoCompositor, segmentManager,
                                                  mediaManager, std::move(options.appStoreReview));
}

}  // namespace vantro
