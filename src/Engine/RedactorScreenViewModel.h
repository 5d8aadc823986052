#pragma once

#include <memory>
#include <optional>
#include <string>

namespace vantro {

class RedactorMediator;
class RedactorScreenViewsFactory;
class UndoManager;
class VideoCompositor;

// The conductor of one editing session: for every user action that reaches the hub it runs the
// fixed sequence of engine calls that carries it out. Main thread.
class RedactorScreenViewModel {
  public:
    virtual ~RedactorScreenViewModel() = default;
    virtual const std::shared_ptr<RedactorScreenViewsFactory>& factory() const = 0;
    virtual const std::shared_ptr<RedactorMediator>& redactorMediator() const = 0;
    virtual const std::shared_ptr<UndoManager>& undoManager() const = 0;
    virtual const std::shared_ptr<VideoCompositor>& videoCompositor() const = 0;
    // A music file to lay under the video; none removes the music.
    virtual void setMusic(std::optional<std::string> url) = 0;
    // The editor's choice of music: the URL is the session's at once, the file is opened on a
    // worker and the preview restarts with it when that has posted back (a later choice wins).
    virtual void chooseMusic(std::optional<std::string> url) = 0;
};

}  // namespace vantro
