#pragma once

#include <QApplication>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantro {

class MainThreadSampler;

// Times every task the main thread's event loop runs: one delivery of an event from the loop,
// with whatever it does synchronously, until it returns or the loop it runs blocks. With
// VANTRO_MAIN_THREAD_PROBE=FILE the editor writes every task's time to FILE when it quits, for
// the main-thread budget benchmark; without it nothing is timed. Main thread only.
class MainThreadProbe {
  public:
    // The probe the environment asks for, or none.
    static std::unique_ptr<MainThreadProbe> fromEnvironment();
    // With SAMPLESTACKS, long tasks' call stacks are kept too (MainThreadSampler).
    MainThreadProbe(std::string file, bool sampleStacks);
    ~MainThreadProbe();

    void enter();
    // RECEIVERCLASS is static text (a class name), taken before the delivery.
    void leave(const char* receiverClass, int eventType);
    void aboutToBlock();
    // Writes "task <monotonic ns at start> <µs> <event type> <receiver class> <CPU µs>" lines (the
    // CPU time the main thread had in the task: less than its length when it waited for a core)
    // and a summary
    // ("longest", "p99", "over 8 ms"), and says the summary on the console; then the sampled
    // stacks, if any.
    bool write() const;

  private:
    using Clock = std::chrono::steady_clock;
    struct Task {
        int64_t startNs;
        int32_t micros;
        int32_t eventType;
        int32_t cpuMicros;
        const char* receiver;  // a class name: static text
    };
    void begin(Clock::time_point at);
    void record(Clock::time_point end, const char* receiverClass, int eventType);

    const std::string file_;
    std::vector<Task> tasks_;
    int depth_ = 0;
    // The depth at which a delivery is a task of its own: deeper than 0 inside a nested loop.
    int base_ = 0;
    std::optional<Clock::time_point> start_;
    int64_t startCpuNs_ = 0;
    std::unique_ptr<MainThreadSampler> sampler_;
};

// The application object: delivers events like QApplication, through the probe when there is one.
class ProbedApplication final : public QApplication {
  public:
    ProbedApplication(int& argc, char** argv);
    ~ProbedApplication() override;
    bool notify(QObject* receiver, QEvent* event) override;

  private:
    std::unique_ptr<MainThreadProbe> probe_;
};

}  // namespace vantro
