#include "Flows/RedactorScreen/Views/TimeLine/MakeTimeLine.h"

#include "Engine/RedactorScreenViewsFactory.h"
#include "Flows/RedactorScreen/Views/TimeLine/TimeLineSeekArea.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineLayer.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineViewModelImpl.h"

namespace vantro {

VideoTimeLineLayer* makeTimeLine(const RedactorScreenViewsFactory& factory) {
    auto* strip = new VideoTimeLineLayer(VideoTimeLineViewModelImpl::make(
        factory.redactorMediator(), factory.playersManager(), factory.undoManager()));
    new TimeLineSeekArea(strip);  // a child of the strip: clicks and keys anywhere on it
    return strip;
}

}  // namespace vantro
