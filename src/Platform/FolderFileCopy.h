#pragma once

#include <string>

namespace vantro {

// Copies a file into a folder without ever leaving a partial file under the final name: the data
// goes to a temporary file in the same folder (O_EXCL), is flushed to disk, and only then gets its
// name. Any thread.
class FolderFileCopy {
  public:
    struct Result {
        bool ok = false;
        std::string path;   // the final file
        std::string error;  // why not, when not ok
    };

    // Takes `name`, or "stem 2.ext", "stem 3.ext"… when taken; never overwrites a file.
    static Result copyUnique(const std::string& source, const std::string& folder,
                             const std::string& name);
    // Puts the copy at exactly `destination`, atomically replacing a file already there.
    static Result copyReplacing(const std::string& source, const std::string& destination);
    // Puts the copy at exactly `destination`, failing when anything is there by then.
    static Result copyNew(const std::string& source, const std::string& destination);
    // Removes the temporaries of copies that died with their process (a copy under way holds a
    // lock on its temporary); returns how many went. Reads the folder: not on the main thread.
    static int removeAbandonedTemporaries(const std::string& folder);
};

}  // namespace vantro
