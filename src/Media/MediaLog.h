#pragma once

namespace vantro {

// Silences the media libraries' own console lines, errors included (a --quiet run); the media
// layer still reports every failure through MediaError.
void silenceMediaLibraryLog();

}  // namespace vantro
