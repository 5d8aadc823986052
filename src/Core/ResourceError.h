#pragma once

#include <string>

namespace vantro {

// Why an on-demand resource request failed; the text is what the console shows.
struct ResourceError {
    std::string localizedDescription;
};

}  // namespace vantro
