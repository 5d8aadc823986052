#pragma once

#include <QImage>
#include <memory>
#include <vector>

#include "Core/Observable.h"

namespace vantro {

class PlayersManager;
class RedactorMediator;
class UndoManager;

// The timeline strip's model: the ten thumbnails (a null image where a grab failed) and the
// engine objects the strip seeks, toggles and saves colours through.
class VideoTimeLineViewModel {
  public:
    virtual ~VideoTimeLineViewModel() = default;
    virtual Observable<std::vector<QImage>>& timeLineImages() = 0;
    virtual std::shared_ptr<PlayersManager> playersManager() const = 0;
    virtual void setPlayersManager(std::shared_ptr<PlayersManager> manager) = 0;
    virtual std::shared_ptr<RedactorMediator> redactorMediator() const = 0;
    virtual void setRedactorMediator(std::shared_ptr<RedactorMediator> mediator) = 0;
    virtual std::shared_ptr<UndoManager> undoManager() const = 0;
    virtual void setUndoManager(std::shared_ptr<UndoManager> manager) = 0;
};

}  // namespace vantro
