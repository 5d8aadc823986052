#pragma once

#include <functional>
#include <string_view>

namespace vantro {

// The debug console: one line per call on stderr, whole lines even from several threads.
void consoleLog(std::string_view line);

// Tests capture the console; an empty function restores stderr.
void setConsoleSink(std::function<void(std::string_view)> sink);

}  // namespace vantro
