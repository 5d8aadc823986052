#pragma once

#include <optional>
#include <string>

namespace vantro {

// Where the renderer writes for the `-o` it was given. A symbolic link is followed to the file
// it names, which is then written in its own folder; a folder, device, FIFO or socket is never
// written or replaced; an existing file is replaced only when the user allowed it.
struct OutputPath {
    std::string target;   // the file to write: the link's final target, or the path as given
    bool exists = false;  // a regular file is there now

    // Nothing, with a message naming `given`, when the output may not be written.
    static std::optional<OutputPath> resolve(const std::string& given, bool overwrite,
                                             std::string* error);
};

}  // namespace vantro
