#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Engine/Draft.h"

namespace vantro {

class EditingSession;
class EffectType;

// Between a live editing session and its draft. Main thread.
class SessionDraft {
  public:
    // The music file's catalogue tag, when it is a catalogue track.
    using CatalogueTagOf = std::function<std::optional<std::string>(const std::string& path)>;
    // The session's instance of an effect kind (the one the picker holds).
    using EffectFor = std::function<std::shared_ptr<EffectType>(Effect kind)>;

    // The draft of the session as it stands; none without a video. The source is named by its
    // path only: its identity is file work, done by the writer.
    static std::optional<Draft> capture(EditingSession& session,
                                        const CatalogueTagOf& catalogueTagOf = {});
    // Puts a draft back into a session that has its video loaded: the slices, both undo
    // histories with their redo stacks (the strip takes its colours from them), the music, both
    // volumes, the trim and the playhead. `musicPath` is where the music is now (a catalogue track
    // may live elsewhere than when the draft was written). False, and the session untouched, when
    // the draft does not fit the loaded video.
    static bool apply(EditingSession& session, const Draft& draft, const EffectFor& effectFor,
                      const std::optional<std::string>& musicPath, std::string* error);
    // Which kind an effect instance is (none for anything unknown).
    static Effect kindOf(const std::shared_ptr<EffectType>& effect);
};

}  // namespace vantro
