#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/DraftCodec.h"

namespace vantro {

// A draft file read back: the draft, or why it cannot be continued.
struct DraftFile {
    std::string path;
    std::optional<Draft> draft;
    std::string error;
};

// Where drafts live and how they are written and read. One draft per video, named by a hash of
// the video's path. Blocking file work: call it off the main thread.
class DraftFiles {
  public:
    // $XDG_DATA_HOME/vantro/drafts (~/.local/share/vantro/drafts when unset), created when
    // missing; empty when it cannot be.
    static std::string folder();
    static std::string fileFor(const std::string& folder, const std::string& sourcePath);
    // A video's path as drafts keep it: absolute and normalised.
    static std::string absolutePath(const std::string& path);

    // Size, modification time and fingerprint of a regular file; none (and why in `error`) for
    // anything else: a missing file, a folder, a device, a FIFO.
    static std::optional<DraftSource> identify(const std::string& path, std::string* error);
    // Whether the draft's video is still the very file it was made from; why not in `error`.
    static bool sourceMatches(const Draft& draft, std::string* error);

    // Replaces `path` all at once: a temporary file in the same folder, written, synced, renamed
    // over it, and the folder synced. A crash at any moment leaves the old file or the new one.
    static bool writeAtomically(const std::string& path, std::string_view bytes,
                                std::string* error);
    static DraftFile read(const std::string& path);
    // Every draft of the folder, the newest edit first (unreadable ones last).
    static std::vector<DraftFile> list(const std::string& folder);
    static bool remove(const std::string& path);

    // Tests: called once half the bytes of the next atomic write are in the temporary file.
    static void setHalfWrittenHookForTesting(std::function<void()> hook);
};

}  // namespace vantro
