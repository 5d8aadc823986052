#pragma once

#include <functional>
#include <mutex>
#include <thread>

namespace vantro {

// SIGINT, SIGTERM and SIGHUP (a closed terminal) for the renderer. They are blocked in every thread
// (make this before any other thread starts, so the threads inherit the mask) and waited for on a
// thread of this object's own, which hands each one to the current handler. Without a handler the
// process ends at once with 128 + the signal's number. The thread is joined when this object goes.
class StopSignals {
  public:
    using Handler = std::function<void(int signal)>;

    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Called on the signal thread; empty for the default (end at once).
    void setHandler(Handler handler);

    static int exitCodeFor(int signal) { return 128 + signal; }
    // "SIGINT", "SIGTERM" or "SIGHUP".
    static const char* nameOf(int signal);

  private:
    void run();

    std::mutex mutex_;
    Handler handler_;
    std::thread thread_;
};

}  // namespace vantro
