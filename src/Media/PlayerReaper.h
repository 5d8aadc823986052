#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace vantro {

class Player;

// Ends players on a thread of its own ("player reaper"). A player's end joins its three threads
// and lets go of its sound output, which takes from a few to a few hundred milliseconds; the
// thread that drops the last reference (the main thread, when a stroke replaces the preview's
// player) hands the player over here and goes on at once.
class PlayerReaper {
  public:
    // The process's reaper; its thread starts with the first player handed over.
    static PlayerReaper& shared();
    PlayerReaper() = default;
    // Ends what it still holds, then its thread.
    ~PlayerReaper();
    PlayerReaper(const PlayerReaper&) = delete;
    PlayerReaper& operator=(const PlayerReaper&) = delete;

    // Deletes `player` on the reaper's thread. Any thread.
    void dispose(Player* player);
    // Returns once every player handed over so far has ended (at the program's end, before the
    // sound system goes). Not on the reaper's thread.
    void finish();
    // A shared pointer whose last release hands the player to the shared reaper.
    static std::shared_ptr<Player> adopt(std::unique_ptr<Player> player);

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Player*> pending_;
    bool busy_ = false;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace vantro
