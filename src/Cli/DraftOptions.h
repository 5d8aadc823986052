#pragma once

#include <string>

#include "Cli/RenderOptions.h"

namespace vantro {

// --draft FILE: reads the draft and takes from it what the command line would otherwise give
// (the input video, the music, both volumes; the slices and histories go to the job). False
// with a message when the draft cannot be read or its video is gone or has changed.
bool loadDraftOptions(RenderOptions& options, std::string* error);

// --save-draft FILE: the draft of the job's session, its video identified, written atomically.
class EditingSession;
bool saveJobDraft(EditingSession& session, const RenderOptions& options, std::string* error);

}  // namespace vantro
