#include "Cli/StopSignals.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>

#include "Core/ThreadName.h"

namespace vantro {
namespace {

// Sent to the signal thread alone to end it.
constexpr int kQuitSignal = SIGUSR2;

sigset_t waitedSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, kQuitSignal);
    return set;
}

}  // namespace

StopSignals::StopSignals() {
    sigset_t set = waitedSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    thread_ = std::thread([this] { run(); });
}

StopSignals::~StopSignals() {
    setHandler({});
    // The signal is blocked in that thread too, so it stays pending until sigwait takes it and run
    // returns.
    pthread_kill(thread_.native_handle(), kQuitSignal);
    thread_.join();
}

const char* StopSignals::nameOf(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "SIGTERM";
    }
}

void StopSignals::setHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void StopSignals::run() {
    nameThisThread("signals");
    sigset_t set = waitedSignals();
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0)
            continue;
        if (signal == kQuitSignal)
            return;
        // Held while the handler runs, so setHandler returns only once a running handler is done;
        // a handler must not call setHandler itself.
        std::lock_guard lock(mutex_);
        if (!handler_)
            _exit(exitCodeFor(signal));
        handler_(signal);
    }
}

}  // namespace vantro
