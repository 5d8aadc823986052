#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Core/Observable.h"
#include "Core/ToolType.h"
#include "Core/TrimRange.h"

namespace vantro {

class Asset;
class PlayerItem;
class EffectType;
struct SpeedState;
struct EffectState;

// The shared state of one editing session: every user action and engine result is an
// assignment to one of these twenty observables. Null shared pointers are "none".
class RedactorMediator {
  public:
    RedactorMediator() = default;
    RedactorMediator(const RedactorMediator&) = delete;
    RedactorMediator& operator=(const RedactorMediator&) = delete;

    Observable<std::shared_ptr<Asset>> videoAsset{nullptr};
    Observable<std::optional<bool>> isSaved{std::nullopt};
    Observable<bool> isNeedToBack{false};
    Observable<bool> isPlaying{false};
    Observable<double> savingProgress{0.0};
    Observable<std::shared_ptr<PlayerItem>> needUpdatePlayerItem{nullptr};
    Observable<std::optional<double>> startSpeedApplying{std::nullopt};
    Observable<std::optional<double>> endSpeedApplying{std::nullopt};
    Observable<std::optional<double>> startColorTimeLine{std::nullopt};
    Observable<std::shared_ptr<const SpeedState>> needUndoSpeedToState{nullptr};
    Observable<std::shared_ptr<const EffectState>> needUndoEffectToState{nullptr};
    Observable<bool> isSpeedUndoEnabled{false};
    Observable<bool> isEffectUndoEnabled{false};
    Observable<std::optional<ToolType>> isNeedToSaveColors{std::nullopt};
    Observable<bool> haveAllViewsAdded{false};
    Observable<ToolType> currentTabItem{ToolType::speed};
    Observable<std::shared_ptr<EffectType>> effectApplying{nullptr};
    Observable<bool> openChooseMusic{false};
    Observable<bool> isNeedToOpenRhotoLibrary{false};
    Observable<bool> isSpinnerAnimating{false};

    // Why the last save did not finish (the save screen tells the user); none until one fails.
    // Set just before isSaved returns to none, so saving is never retried on its own.
    Observable<std::optional<std::string>> saveFailed{std::nullopt};
    // Why the preview stopped playing (its file went away or cannot be read any more); the editor
    // shows it. None until the preview fails.
    Observable<std::optional<std::string>> playbackFailed{std::nullopt};
    // Seconds the running save still needs, from the measured rate of its frames; none until
    // it is known.
    Observable<std::optional<double>> savingSecondsLeft{std::nullopt};

    // Each tool's redo stack holds an undone snapshot (the redo arrow is shown).
    Observable<bool> isSpeedRedoEnabled{false};
    Observable<bool> isEffectRedoEnabled{false};
    // Counts changes of the music or a volume (the views raise it after each one).
    Observable<uint64_t> soundChanged{0};

    // Where the edited video starts and ends in the source; none keeps the whole video. Reset
    // with every new video; restored by the speed history's undo and redo.
    Observable<std::optional<TrimRange>> trim{std::nullopt};
    // A trim the user asked for (a handle let go): the view model checks it, makes it the trim
    // and records it in the speed history.
    Observable<std::optional<TrimRange>> trimApplying{std::nullopt};
};

}  // namespace vantro
