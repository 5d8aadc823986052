#pragma once

namespace vantro {

// The application's configuration value; it carries nothing yet.
struct Configuration {};

}  // namespace vantro
