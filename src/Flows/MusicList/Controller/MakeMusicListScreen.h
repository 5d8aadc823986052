#pragma once

namespace vantro {

class MusicListScreen;

// A new music list screen, not yet presented, on the process's catalogue with an empty list
// (filled when it appears). The caller presents it (MusicListScreen::present); it deletes
// itself when dismissed.
MusicListScreen* makeMusicListScreen();

}  // namespace vantro
