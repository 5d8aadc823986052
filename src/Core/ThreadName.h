#pragma once

namespace vantro {

// Names the calling thread for debuggers, `top -H` and sanitizer reports. Every thread the
// program starts has a name of its own; the system keeps at most 15 characters.
void nameThisThread(const char* name);

}  // namespace vantro
