#pragma once

// The text of a media failure for a test's own message.

#include <optional>
#include <string>

#include "Media/MediaError.h"

namespace vantro::testing {

// The message, or nothing when all went well.
inline std::string textOf(const std::optional<MediaError>& error) {
    return error ? error->message() : std::string();
}

}  // namespace vantro::testing
