#pragma once

#include <string>
#include <vector>

namespace vantro {

// One row of the built-in catalogue. The tag is the on-demand resource tag and the base name of
// the audio file; the build's music generator reads the same rows, so the pack always matches.
struct SoundCatalogueRow {
    std::string artist;
    std::string duration;  // "m:ss"
    std::string name;
    std::string tag;
    std::string ext;
};

// The twenty tracks, in catalogue order: the first ten form the default top list.
const std::vector<SoundCatalogueRow>& soundCatalogue();

// The length of a "m:ss" duration in seconds; -1 when the text is not of that form.
int durationSeconds(const std::string& duration);

}  // namespace vantro
