#pragma once

#include <memory>

namespace vantro {

class MediaManager;
class PlayersManager;
class RedactorMediator;
class UndoManager;

// Hands the session's engine objects to the views that need them; each make… call builds a new
// view from these four references.
class RedactorScreenViewsFactory {
  public:
    virtual ~RedactorScreenViewsFactory() = default;
    virtual const std::shared_ptr<RedactorMediator>& redactorMediator() const = 0;
    virtual const std::shared_ptr<PlayersManager>& playersManager() const = 0;
    virtual const std::shared_ptr<MediaManager>& mediaManager() const = 0;
    virtual const std::shared_ptr<UndoManager>& undoManager() const = 0;
};

}  // namespace vantro
