#include "Media/PlayerReaper.h"

#include "Core/ThreadName.h"
#include "Core/ThreadPriority.h"
#include "Media/Player.h"

namespace vantro {

PlayerReaper& PlayerReaper::shared() {
    static PlayerReaper reaper;
    return reaper;
}

PlayerReaper::~PlayerReaper() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    for (Player* player : pending_)
        delete player;
}

void PlayerReaper::dispose(Player* player) {
    if (!player)
        return;
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(player);
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void PlayerReaper::finish() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return pending_.empty() && !busy_; });
}

std::shared_ptr<Player> PlayerReaper::adopt(std::unique_ptr<Player> player) {
    return std::shared_ptr<Player>(player.release(),
                                   [](Player* doomed) { shared().dispose(doomed); });
}

void PlayerReaper::run() {
    nameThisThread("player reaper");
    lowerThisThreadsPriority();
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return quit_ || !pending_.empty(); });
        if (pending_.empty())
            return;  // quit with nothing left
        Player* player = pending_.front();
        pending_.pop_front();
        busy_ = true;
        lock.unlock();
        delete player;
        lock.lock();
        busy_ = false;
        if (pending_.empty())
            idle_.notify_all();
    }
}

}  // namespace vantro
