/*
 * Builds a strip on a fresh model that shares the factory's objects; no parent is passed, so the
 * caller has to give the strip one or delete it.
 */
#include "Flows/RedactorScreen/Views/TimeLine/MakeTimeLine.h"

#include "Engine/RedactorScreenViewsFactory.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineLayer.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineViewModelImpl.h"

namespace vantro {

VideoTimeLineLayer* makeTimeLine(const RedactorScreenViewsFactory& factory) {
    return new VideoTimeLineLayer(VideoTimeLineViewModelImpl::make(
        factory.redactorMediator(), factory.playersManager(), factory.undoManager()));
}

}  // namespace vantro
