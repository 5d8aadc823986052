#pragma once

#include <QString>
#include <string>

#include "Effects/Effect.h"

namespace vantro {

// The texts the editing engine and the effects hand up as plain English strings, in the
// interface's language: the effects' titles and the engine's own messages. A text the
// translations do not know (a system's reason for a failure) is shown as it came.
class EngineTexts {
  public:
    static QString effectTitle(Effect effect);
    static QString message(const std::string& text);
};

}  // namespace vantro
