#pragma once

#include <optional>
#include <string>

namespace vantro {

// The music catalogue from the command line. Both need the Qt application object to exist.

// Prints every catalogue row with whether its file is on this machine; returns the exit code.
int listMusic();

// Makes catalogue track TAG available (downloading it into the cache when needed, with a
// progress bar on a terminal) and returns its file; nothing and a message when it cannot.
std::optional<std::string> fetchMusicTrack(const std::string& tag, bool quiet, std::string* error);

// Whether TAG names a catalogue track.
bool isCatalogueTag(const std::string& tag);

}  // namespace vantro
