#pragma once

#include <thread>
#include <utility>

#include "Core/ThreadName.h"

namespace vantro::ff {

// A thread of an export session whose last act may release the session: the completion it runs
// can drop the session's last reference. The session's end then happens on this very thread,
// which cannot wait for itself: it is let go, and touches nothing of the session after that act.
// Ended from any other thread, the session waits for it.
class ExportSessionThread {
  public:
    template <typename Body>
    ExportSessionThread(const char* name, Body body)
        : thread_([name, body = std::move(body)]() mutable {
              nameThisThread(name);
              body();
          }) {}
    ~ExportSessionThread() {
        if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
    }
    ExportSessionThread(ExportSessionThread&&) noexcept = default;
    ExportSessionThread& operator=(ExportSessionThread&&) noexcept = default;

  private:
    std::jthread thread_;
};

}  // namespace vantro::ff
