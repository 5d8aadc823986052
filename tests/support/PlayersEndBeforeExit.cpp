#include <gtest/gtest.h>

#include "Media/PlayerReaper.h"

namespace {

// Players a test let go of end on the reaper's thread, and may still be decoding when the test
// returns. They must end before the process's exit takes the libraries' static state away under
// their threads, as the editor has them end before it quits.
class PlayersEndBeforeExit : public ::testing::Environment {
  public:
    void TearDown() override { vantro::PlayerReaper::shared().finish(); }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new PlayersEndBeforeExit);

}  // namespace
