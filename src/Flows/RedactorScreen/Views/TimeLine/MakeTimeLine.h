#pragma once

namespace vantro {

class RedactorScreenViewsFactory;
class VideoTimeLineLayer;

// The views factory's timeline: a new strip with a new model on the factory's hub, playback
// manager and undo manager.
VideoTimeLineLayer* makeTimeLine(const RedactorScreenViewsFactory& factory);

}  // namespace vantro
