#include "Media/PlayerObservers.h"

#include <cmath>

namespace vantro {
namespace {

// Adds an observer, dropping those whose token is gone.
template <class Observer>
void addTo(std::vector<std::weak_ptr<Observer>>& list, const std::shared_ptr<Observer>& observer) {
    // Clearing out on each add keeps dropped tokens from piling up in the list.
    std::erase_if(list, [](const auto& weak) { return weak.expired(); });
    list.push_back(observer);
}

// Ends the token's observer (a report already queued does nothing) and drops it, with those whose
// token is gone.
template <class Observer>
void removeFrom(std::vector<std::weak_ptr<Observer>>& list, const PlayerObservers::Token& token) {
    std::erase_if(list, [&](const auto& weak) {
        auto observer = weak.lock();
        if (observer && observer.get() == token.get())
            observer->active = false;
        // A null token matches no live observer, so only expired entries go.
        return !observer || observer.get() == token.get();
    });
}

template <class Observer>
void endEvery(const std::vector<std::weak_ptr<Observer>>& list) {
    for (const auto& weak : list)
        if (auto observer = weak.lock())
            observer->active = false;
}

}  // namespace

struct PlayerObservers::TimeObserver {
    double intervalSeconds = 0;
    double nextSeconds = 0;  // the next boundary of playback time
    MainQueue* queue = nullptr;
    std::shared_ptr<MainQueue> keptQueue;  // when the queue is shared: kept alive for the posts
    std::function<void(MediaTime)> block;
    // Atomic because the queued block reads it without the player's state lock, under which it is
    // cleared.
    std::atomic<bool> active{true};

    // The first whole interval after `seconds`.
    void nextAfter(double seconds) {
        // With an interval of 0.5, 1.2 gives (2 + 1) * 0.5 = 1.5. Exactly 1.0 also gives 1.5, so a
        // boundary just reached is not due twice.
        nextSeconds = (std::floor(seconds / intervalSeconds) + 1) * intervalSeconds;
    }
};

struct PlayerObservers::EndObserver {
    std::function<void()> block;
    std::atomic<bool> active{true};
};

struct PlayerObservers::FailureObserver {
    std::function<void(const MediaError&)> block;
    std::atomic<bool> active{true};
};

PlayerObservers::Token PlayerObservers::addFailureObserver(
    std::function<void(const MediaError&)> block, MainQueue& queue,
    const std::optional<MediaError>& failedWith) {
    auto observer = std::make_shared<FailureObserver>();
    observer->block = std::move(block);
    addTo(failureObservers_, observer);
    if (failedWith) {
        std::weak_ptr<FailureObserver> weak = observer;
        queue.async([weak, error = *failedWith] {
            if (auto o = weak.lock(); o && o->active)
                o->block(error);
        });
    }
    return observer;
}

void PlayerObservers::postFailure(MainQueue& queue, const MediaError& error) {
    for (auto& weak : failureObservers_) {
        if (weak.expired())
            continue;
        queue.async([weak, error] {
            if (auto o = weak.lock(); o && o->active)
                o->block(error);
        });
    }
}

PlayerObservers::Token PlayerObservers::addTimeObserver(MediaTime interval, MainQueue& queue,
                                                        std::function<void(MediaTime)> block,
                                                        double nowSeconds) {
    auto observer = std::make_shared<TimeObserver>();
    // A zero or invalid interval would fire without end; the platform's player refuses it too.
    observer->intervalSeconds =
        interval.isValid() && interval.seconds() > 0 ? interval.seconds() : 0.1;
    observer->queue = &queue;
    // Null when no shared pointer owns the queue; the caller must then keep the queue alive as
    // long as reports may be posted.
    observer->keptQueue = queue.weak_from_this().lock();
    observer->block = std::move(block);
    observer->nextAfter(nowSeconds);
    addTo(timeObservers_, observer);
    // The list holds only a weak pointer, so the caller must keep this token or the reports stop.
    return observer;
}

PlayerObservers::Token PlayerObservers::addEndObserver(std::function<void()> block) {
    auto observer = std::make_shared<EndObserver>();
    observer->block = std::move(block);
    addTo(endObservers_, observer);
    return observer;
}

void PlayerObservers::removeTimeObserver(const Token& token) {
    removeFrom(timeObservers_, token);
}

void PlayerObservers::removeEndObserver(const Token& token) {
    removeFrom(endObservers_, token);
}

void PlayerObservers::playFrom(double nowSeconds) {
    for (auto& weak : timeObservers_)
        if (auto observer = weak.lock())
            observer->nextAfter(nowSeconds);
}

void PlayerObservers::seeked(MediaTime time) {
    for (auto& weak : timeObservers_)
        if (auto observer = weak.lock()) {
            // Needed for seeks backwards: after going from 60 s to 5 s, the old due time would
            // hold reports back until 60 s. The post below happens whether or not the player is
            // playing.
            observer->nextAfter(time.seconds());
            postTime(observer, time);
        }
}

void PlayerObservers::clockAt(double nowSeconds, MediaTime time) {
    for (auto& weak : timeObservers_) {
        auto observer = weak.lock();
        if (!observer || nowSeconds < observer->nextSeconds)
            continue;
        postTime(observer, time);
        // A late clock gives one report, not one for each interval missed: due at 1.5 with
        // interval 0.5, a clock at 3.2 posts once and the next is due at 3.5.
        observer->nextAfter(nowSeconds);
    }
}

void PlayerObservers::postEndOfItem(MainQueue& queue) {
    for (auto& weak : endObservers_) {
        if (weak.expired())
            continue;
        // The block runs later on the queue; locking the weak pointer there keeps the observer
        // alive for the length of the call.
        queue.async([weak] {
            if (auto o = weak.lock(); o && o->active)
                o->block();
        });
    }
}

void PlayerObservers::endAll() {
    endEvery(timeObservers_);
    endEvery(endObservers_);
    endEvery(failureObservers_);
}

void PlayerObservers::postTime(const std::shared_ptr<TimeObserver>& observer, MediaTime time) {
    std::weak_ptr<TimeObserver> weak = observer;
    observer->queue->async([weak, time] {
        if (auto o = weak.lock(); o && o->active)
            o->block(time);
    });
}

}  // namespace vantro
