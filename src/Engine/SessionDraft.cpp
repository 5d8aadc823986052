#include "Engine/SessionDraft.h"

#include <chrono>

#include "Core/RedactorMediator.h"
#include "Effects/EffectFactory.h"
#include "Engine/DraftFiles.h"
#include "Engine/EditingSession.h"
#include "Engine/EffectState.h"
#include "Engine/PlayersManager.h"
#include "Engine/RedactorScreenViewModel.h"
#include "Engine/SegmentManager.h"
#include "Engine/SpeedState.h"
#include "Engine/UndoManager.h"
#include "Engine/VideoCompositor.h"
#include "Media/Asset.h"

namespace vantro {
namespace {

template <class Kind>
bool is(const std::shared_ptr<EffectType>& effect) {
    return dynamic_cast<const Kind*>(effect.get()) != nullptr;
}

DraftSpeedSnapshot toDraft(const SpeedState& s) {
    return {s.sliderRelativePosition, s.speeds, s.timeLineSegmentColors, s.trim};
}

DraftEffectSnapshot toDraft(const EffectState& s) {
    DraftEffectSnapshot out{s.sliderRelativePosition, {}, s.timeLineSegmentColors};
    out.values.reserve(s.effects.size());
    for (const auto& e : s.effects)
        out.values.push_back(SessionDraft::kindOf(e));
    return out;
}

template <class State>
std::vector<decltype(toDraft(std::declval<State>()))> toDraft(
    const std::vector<std::shared_ptr<const State>>& stack) {
    std::vector<decltype(toDraft(std::declval<State>()))> out;
    out.reserve(stack.size());
    for (const auto& s : stack)
        out.push_back(toDraft(*s));
    return out;
}

}  // namespace

Effect SessionDraft::kindOf(const std::shared_ptr<EffectType>& e) {
    // Most derived first: the footage effects share a base.
    if (is<Glitch>(e))
        return Effect::glitch;
    if (is<SnowFilter>(e))
        return Effect::snow;
    if (is<LightsEffect>(e))
        return Effect::lights;
    if (is<SpaceEffect>(e))
        return Effect::space;
    if (is<FlareEffect>(e))
        return Effect::flare;
    if (const auto* mirror = dynamic_cast<const ColorMirrorEffect*>(e.get()))
        return mirror->variant();
    if (is<ColorPop9Effect>(e))
        return Effect::colorPop9;
    if (is<ColorPopEffect>(e))
        return Effect::colorPop;
    if (is<SeparateEffect>(e))
        return Effect::separate;
    if (is<OldFilmEffect>(e))
        return Effect::oldFilm;
    if (is<RainbowEffect>(e))
        return Effect::rainbow;
    if (is<Black3Effect>(e))
        return Effect::black3;
    return Effect::none;
}

std::optional<Draft> SessionDraft::capture(EditingSession& session,
                                           const CatalogueTagOf& catalogueTagOf) {
    auto asset = session.redactorMediator->videoAsset.value();
    auto segments = session.segmentManager->segments();
    if (!asset || segments->empty())
        return std::nullopt;
    Draft d;
    d.source.path = DraftFiles::absolutePath(asset->url());
    d.editedAtMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    for (const auto& s : segments->slices()) {
        d.speeds.push_back(s.speed);
        d.effects.push_back(kindOf(s.effect));
    }
    d.trim = session.redactorMediator->trim.value();
    d.editedSeconds = segments->keptOutput(d.trim).length();
    const auto& compositor = *session.videoCompositor;
    if (const auto& music = compositor.musicURL()) {
        DraftMusic m;
        m.path = *music;
        if (catalogueTagOf)
            m.catalogueTag = catalogueTagOf(*music);
        d.music = std::move(m);
    }
    d.videoVolume = compositor.videoVolume();
    d.musicVolume = compositor.musicVolume();
    d.position = session.playersManager->playerProgress().value();
    const auto& undo = *session.undoManager;
    d.speedHistory = toDraft(undo.speedStates());
    d.speedRedo = toDraft(undo.speedRedoStates());
    d.effectHistory = toDraft(undo.effectStates());
    d.effectRedo = toDraft(undo.effectRedoStates());
    return d;
}

bool SessionDraft::apply(EditingSession& session, const Draft& d, const EffectFor& effectFor,
                         const std::optional<std::string>& musicPath, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!session.redactorMediator->videoAsset.value())
        return fail("No video is loaded.");
    const auto count = static_cast<size_t>(session.segmentManager->segments()->count());
    if (d.speeds.size() != count || d.effects.size() != count)
        return fail("The draft does not fit its video (" + std::to_string(d.speeds.size()) +
                    " slices, the video has " + std::to_string(count) + ").");
    auto effects = [&effectFor](const std::vector<Effect>& kinds) {
        std::vector<std::shared_ptr<EffectType>> out;
        out.reserve(kinds.size());
        for (Effect k : kinds)
            out.push_back(effectFor(k));
        return out;
    };
    // Every trim of the draft, its history's too, must fit the loaded video.
    const double duration = session.redactorMediator->videoAsset.value()->durationSeconds();
    auto trimProblem = [duration](const std::optional<TrimRange>& trim) {
        return trim ? trim->problem(duration) : std::nullopt;
    };
    for (const auto* stack : {&d.speedHistory, &d.speedRedo})
        for (const auto& s : *stack)
            if (auto problem = trimProblem(s.trim))
                return fail("The draft does not fit its video (" + *problem + ").");
    if (auto problem = trimProblem(d.trim))
        return fail("The draft does not fit its video (" + *problem + ").");
    auto speedStates = [](const std::vector<DraftSpeedSnapshot>& stack) {
        std::vector<std::shared_ptr<const SpeedState>> out;
        for (const auto& s : stack)
            out.push_back(std::make_shared<const SpeedState>(
                SpeedState{s.position, s.values, s.colors, s.trim}));
        return out;
    };
    auto effectStates = [&effects](const std::vector<DraftEffectSnapshot>& stack) {
        std::vector<std::shared_ptr<const EffectState>> out;
        for (const auto& s : stack)
            out.push_back(std::make_shared<const EffectState>(
                EffectState{s.position, effects(s.values), s.colors}));
        return out;
    };

    auto& compositor = *session.videoCompositor;
    compositor.setVideoVolume(d.videoVolume);
    compositor.setMusicVolume(d.musicVolume);
    compositor.updateAudioMix();
    if (d.music)
        session.viewModel->setMusic(musicPath ? *musicPath : d.music->path);
    session.undoManager->restoreHistories(speedStates(d.speedHistory), speedStates(d.speedRedo),
                                          effectStates(d.effectHistory),
                                          effectStates(d.effectRedo));
    // The slices themselves and the playhead, through the same path as an undo: the preview is
    // rebuilt and stands still there, the strip shows the colours of the latest snapshot.
    auto colorsOf = [](const auto& stack) {
        return stack.empty() ? std::vector<Color>{} : stack.back().colors;
    };
    auto& hub = *session.redactorMediator;
    hub.needUndoEffectToState = std::make_shared<const EffectState>(
        EffectState{d.position, effects(d.effects), colorsOf(d.effectHistory)});
    hub.needUndoSpeedToState = std::make_shared<const SpeedState>(
        SpeedState{d.position, d.speeds, colorsOf(d.speedHistory), d.trim});
    return true;
}

}  // namespace vantro
