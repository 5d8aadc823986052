#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace vantro::testing {

// Counts the calls of a completion handler and waits for the first. The count lives in shared
// state the handler owns a share of, so a completion that arrives after the wait gave up, or after
// the test's frame is gone, still has somewhere to go.
class CompletionLatch {
  public:
    std::function<void()> handler() const {
        return [state = state_] {
            std::lock_guard lock(state->mutex);
            ++state->calls;
            state->changed.notify_all();
        };
    }
    // Whether a call came within `limit`.
    bool waitFor(std::chrono::seconds limit) const {
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, limit, [&] { return state_->calls > 0; });
    }
    int calls() const {
        std::lock_guard lock(state_->mutex);
        return state_->calls;
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int calls = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace vantro::testing
