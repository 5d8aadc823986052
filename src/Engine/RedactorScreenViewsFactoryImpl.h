/*
 * Stores the four engine objects of a session and hands them out unchanged, sharing ownership so
 * that they live at least as long as the factory does.
 */
#pragma once

#include "Engine/RedactorScreenViewsFactory.h"

namespace vantro {

class RedactorScreenViewsFactoryImpl final : public RedactorScreenViewsFactory {
  public:
    // Takes the pointers by value and moves them in; null is not checked, so a getter can return
    // an empty pointer.
    RedactorScreenViewsFactoryImpl(std::shared_ptr<RedactorMediator> redactorMediator,
                                   std::shared_ptr<PlayersManager> playersManager,
                                   std::shared_ptr<MediaManager> mediaManager,
                                   std::shared_ptr<UndoManager> undoManager)
        : redactorMediator_(std::move(redactorMediator)),
          playersManager_(std::move(playersManager)),
          mediaManager_(std::move(mediaManager)),
          undoManager_(std::move(undoManager)) {}

    // The getters return references to the members. Copy the shared_ptr to keep the object beyond
    // the factory's lifetime.
    const std::shared_ptr<RedactorMediator>& redactorMediator() const override {
        return redactorMediator_;
    }
    const std::shared_ptr<PlayersManager>& playersManager() const override {
        return playersManager_;
    }
    const std::shared_ptr<MediaManager>& mediaManager() const override { return mediaManager_; }
    const std::shared_ptr<UndoManager>& undoManager() const override { return undoManager_; }

  private:
    std::shared_ptr<RedactorMediator> redactorMediator_;
    std::shared_ptr<PlayersManager> playersManager_;
    std::shared_ptr<MediaManager> mediaManager_;
    std::shared_ptr<UndoManager> undoManager_;
};

}  // namespace vantro
