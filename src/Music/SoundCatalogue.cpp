/*
 * Holds the built-in track table and parses its duration texts. The table is built on first use
 * and stays unchanged, so references and pointers to its rows remain valid while the program runs
 * normally; SoundFetcher relies on this when it keeps a pointer to a row.
 */
#include "Music/SoundCatalogue.h"

#include <cctype>

namespace vantro {
namespace {

// Every tag: the song in lower-case hyphenated words, "_by_", the performer likewise, then the
// pack's suffix word. Titles and performers are made up for the application.
#define VANTRO_SUFFIX "_vantro"

// Supplies the columns that are the same throughout the table: an empty artist and the "mp3"
// extension. The values are positional, so they must follow the field order of SoundCatalogueRow.
SoundCatalogueRow row(const char* duration, const char* name, const char* tag) {
    return {"", duration, name, tag, "mp3"};
}

}  // namespace

const std::vector<SoundCatalogueRow>& soundCatalogue() {
    // Initialization of a function-local static is thread-safe, so the first calls may come from
    // several threads at once.
    static const std::vector<SoundCatalogueRow> rows = {
        row("2:14", "Morning Tide", "morning-tide_by_ada-marlowe" VANTRO_SUFFIX),
        row("3:05", "Neon Orchard", "neon-orchard_by_juno-vale" VANTRO_SUFFIX),
        row("1:48", "Slow Bloom", "slow-bloom_by_harbor-light-trio" VANTRO_SUFFIX),
        row("2:36", "Copper Skies", "copper-skies_by_milo-brandt" VANTRO_SUFFIX),
        row("2:02", "Paper Planes at Dusk", "paper-planes_by_the-quiet-atlas" VANTRO_SUFFIX),
        row("3:21", "Velvet Static", "velvet-static_by_nora-kestrel" VANTRO_SUFFIX),
        row("1:01", "Lanterns", "lanterns-on-the-river_by_odd-meridian" VANTRO_SUFFIX),
        row("2:47", "Sunday Circuit", "sunday-circuit_by_felix-arden" VANTRO_SUFFIX),
        row("1:33", "Glass Garden", "glass-garden_by_lumen-collective" VANTRO_SUFFIX),
        row("2:25", "Rooftop Radio", "rooftop-radio_by_cass-holloway" VANTRO_SUFFIX),
        row("4:12", "Midnight Ferry", "midnight-ferry_by_the-drift-houses" VANTRO_SUFFIX),
        row("2:58", "Amber Hours", "amber-hours_by_iris-calloway" VANTRO_SUFFIX),
        row("1:42", "Falling Upward", "falling-upward_by_tin-owl" VANTRO_SUFFIX),
        row("2:09", "Chalk Lines", "chalk-lines_by_ruben-sol" VANTRO_SUFFIX),
        row("3:36", "Pocket Galaxy", "pocket-galaxy_by_starling-avenue" VANTRO_SUFFIX),
        row("5:23", "Late Summer Drive", "late-summer-drive_by_maya-lindqvist" VANTRO_SUFFIX),
        row("1:57", "Kite Weather", "kite-weather_by_the-honeycomb-band" VANTRO_SUFFIX),
        row("2:31", "Silver Thread", "silver-thread_by_otis-fairweather" VANTRO_SUFFIX),
        row("1:26", "Open Window", "open-window_by_pale-harbour" VANTRO_SUFFIX),
        row("3:14", "Echo Valley", "echo-valley-song_by_wren-and-the-foxes" VANTRO_SUFFIX),
    };
    return rows;
}

// Takes one or more minute digits, a colon and exactly two second digits. "3:05" has its colon at
// 1 and size 4, which is 1 + 3, and gives 3 * 60 + 5 = 185. ":30", "2:5" and "1:75" all give -1.
int durationSeconds(const std::string& duration) {
    auto colon = duration.find(':');
    // The size test also guarantees that the two characters read after the colon exist, and it
    // rejects longer forms such as "1:02:03".
    if (colon == std::string::npos || colon == 0 || duration.size() != colon + 3)
        return -1;
    int minutes = 0;
    for (size_t i = 0; i < colon; ++i) {
        // The cast matters because isdigit is undefined for negative values, which a plain char
        // can hold for non-ASCII bytes.
        if (!std::isdigit(static_cast<unsigned char>(duration[i])))
            return -1;
        minutes = minutes * 10 + (duration[i] - '0');
    }
    if (!std::isdigit(static_cast<unsigned char>(duration[colon + 1])) ||
        !std::isdigit(static_cast<unsigned char>(duration[colon + 2]))) {
        return -1;
    }
    int seconds = (duration[colon + 1] - '0') * 10 + (duration[colon + 2] - '0');
    if (seconds > 59)
        return -1;
    return minutes * 60 + seconds;
}

}  // namespace vantro
