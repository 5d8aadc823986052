#pragma once

#include <string>
#include <vector>

#include "App/Tour.h"

namespace vantro {

// The music screens' states of the tour, and the catalogue they run on: the pack installed with
// the application, downloaded into the tour's own cache with defaults of its own, so a tour
// never touches the user's cache or top list.
class MusicTour {
  public:
    // Before the first editor is built.
    static void configureCatalogue(const std::string& workFolder);
    static void addStates(std::vector<Tour::State>& states);
};

}  // namespace vantro
