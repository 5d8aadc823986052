#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Core/TrimRange.h"
#include "Engine/Draft.h"
#include "Engine/ExportOptions.h"
#include "Media/FrameSmoothing.h"

namespace vantro {

// What one vantro-render run is asked to do.
struct RenderOptions {
    // A stroke pressed at source position `from` and released at `to` (0…1); a release before
    // the press runs to the end of the video, as when playback wrapped round during the hold.
    struct Stroke {
        double from = 0;
        double to = 1;
        double speed = 1;    // speed strokes
        std::string effect;  // effect strokes: the Effect case name
    };

    std::string input;
    std::string output;        // as given, for messages
    std::string outputTarget;  // the file written: a symbolic link's target
    bool overwrite = false;    // an existing output may be replaced
    std::vector<Stroke> speeds;
    std::vector<Stroke> effects;
    // A music file, or the tag of a catalogue track (musicIsCatalogueTag).
    std::optional<std::string> music;
    bool musicIsCatalogueTag = false;
    // The catalogue tag --music named, kept once the track has been fetched (for the draft).
    std::optional<std::string> musicTag;
    // --draft FILE: the edits and the video come from a draft (read into draftContent before the
    // run); --save-draft FILE: the job's draft is written there.
    std::optional<std::string> draft;
    std::optional<Draft> draftContent;
    std::optional<std::string> saveDraft;
    // --trim A:B: the edited video keeps source seconds A to B.
    std::optional<TrimRange> trim;
    std::optional<float> videoVolume;
    std::optional<float> musicVolume;
    std::optional<double> frameSeconds;
    // Size, frame rate and quality from --size, --fps and --quality; the container from the
    // output's extension.
    ExportOptions exportOptions;
    // --smooth: how slowed stretches show the instants between source frames (as the editor's
    // default unless given).
    FrameSmoothing smoothing = kDefaultFrameSmoothing;
    bool quiet = false;
    bool help = false;
    bool listMusic = false;
};

// Parses the command line. Nothing and a message naming the argument when it is wrong.
std::optional<RenderOptions> parseRenderOptions(const std::vector<std::string>& args,
                                                std::string* error);

std::string renderUsage();

}  // namespace vantro
