/*
 * Names a single option; a combination has no name, so 1 | 4 gives "5".
 */
#include "Core/ObservableOptions.h"

namespace vantro {

std::string ObservableOptions::description() const {
    switch (rawValue) {
        case 1:
            return "initial";
        case 2:
            return "old";
        case 4:
            return "new";
        default:
            return std::to_string(rawValue);
    }
}

}  // namespace vantro
