#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <thread>

namespace vantro {

// Where a long main-thread task spends its time: while a task has run longer than 4 ms, a
// thread of its own ("probe sampler") interrupts the main thread every millisecond and the
// signal handler keeps the main thread's call stack. For the main-thread probe, with
// VANTRO_MAIN_THREAD_PROBE_STACKS=1; it costs the tasks it samples a little time.
class MainThreadSampler {
  public:
    // Made on the main thread.
    MainThreadSampler();
    ~MainThreadSampler();
    MainThreadSampler(const MainThreadSampler&) = delete;
    MainThreadSampler& operator=(const MainThreadSampler&) = delete;

    // A task started at STARTNS (monotonic), or none runs (0).
    void setTask(int64_t startNs) { taskStartNs_.store(startNs, std::memory_order_relaxed); }
    // "stack <task start ns> <µs into the task> <frame> < <frame> …" lines.
    void write(std::FILE* out) const;

  private:
    static constexpr int kFrames = 40;
    static constexpr int kSamples = 4096;
    struct Sample {
        int64_t taskStartNs;
        int64_t atNs;
        int frames;
        void* frame[kFrames];
    };
    static void onSignal(int);
    void run();

    const pthread_t main_;
    std::atomic<int64_t> taskStartNs_{0};
    std::atomic<int> taken_{0};
    Sample* samples_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace vantro
