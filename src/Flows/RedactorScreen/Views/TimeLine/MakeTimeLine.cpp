#include "Flows/RedactorScreen/Views/TimeLine/MakeTimeLine.h"

#include "Engine/RedactorScreenViewsFactory.h"
#include "Flows/RedactorScreen/Views/TimeLine/TimeLineSeekArea.h"
#include "Flows/RedactorScreen/Views/TimeLine/TimeLineTrim.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineLayer.h"
#include "Flows/RedactorScreen/Views/TimeLine/VideoTimeLineViewModelImpl.h"

namespace vantro {

VideoTimeLineLayer* makeTimeLine(const RedactorScreenViewsFactory& factory) {
    auto* strip = new VideoTimeLineLayer(VideoTimeLineViewModelImpl::make(
        factory.redactorMediator(), factory.playersManager(), factory.undoManager()));
    new TimeLineSeekArea(strip);  // a child of the strip: clicks and keys anywhere on it
    new TimeLineTrim(strip);      // the handles at both ends, over the strip
    return strip;
}

}  // namespace vantro
