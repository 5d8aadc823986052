#pragma once

#include <optional>
#include <string>

#include "Media/MediaTime.h"

namespace vantro {

// Whether a movie just written reads back whole: it opens as a movie, its picture lasts as long as
// the composition it was made from (within a fifth of a second), and its first and last pictures
// decode. A file cut short keeps its header and still opens, but loses its last pictures. The
// fault in words, or none. Any thread; decodes two short stretches of the movie.
std::optional<std::string> movieReadBackFault(const std::string& path, MediaTime expectedDuration);

}  // namespace vantro
