#include "App/MainThreadSampler.h"

#include <execinfo.h>
#include <signal.h>
#include <time.h>

#include <chrono>
#include <cstdlib>

#include "Core/ThreadName.h"

namespace vantro {

namespace {

constexpr int64_t kLongAfterNs = 4'000'000;
std::atomic<MainThreadSampler*> active{nullptr};

int64_t monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int sampleSignal() {
    return SIGRTMIN + 3;
}

}  // namespace

MainThreadSampler::MainThreadSampler() : main_(pthread_self()), samples_(new Sample[kSamples]) {
    void* warm[4];
    (void)backtrace(warm, 4);  // loads the unwinder now, not inside the handler
    active.store(this);
    struct sigaction action {};
    action.sa_handler = &MainThreadSampler::onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(sampleSignal(), &action, nullptr);
    thread_ = std::thread([this] { run(); });
}

MainThreadSampler::~MainThreadSampler() {
    stop_.store(true);
    thread_.join();
    signal(sampleSignal(), SIG_IGN);
    active.store(nullptr);
    delete[] samples_;
}

void MainThreadSampler::onSignal(int) {
    MainThreadSampler* self = active.load();
    if (!self)
        return;
    const int at = self->taken_.load(std::memory_order_relaxed);
    if (at >= kSamples)
        return;
    Sample& s = self->samples_[at];
    s.taskStartNs = self->taskStartNs_.load(std::memory_order_relaxed);
    s.atNs = monotonicNs();
    s.frames = backtrace(s.frame, kFrames);
    self->taken_.store(at + 1, std::memory_order_release);
}

void MainThreadSampler::run() {
    nameThisThread("probe sampler");
    while (!stop_.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const int64_t start = taskStartNs_.load(std::memory_order_relaxed);
        if (start != 0 && monotonicNs() - start > kLongAfterNs)
            pthread_kill(main_, sampleSignal());
    }
}

void MainThreadSampler::write(std::FILE* out) const {
    const int taken = taken_.load(std::memory_order_acquire);
    for (int i = 0; i < taken; ++i) {
        const Sample& s = samples_[i];
        std::fprintf(out, "stack %lld %lld", static_cast<long long>(s.taskStartNs),
                     static_cast<long long>((s.atNs - s.taskStartNs) / 1000));
        char** names = backtrace_symbols(s.frame, s.frames);
        for (int f = 2; names && f < s.frames; ++f)  // past the handler and the signal frame
            std::fprintf(out, " < %s", names[f]);
        std::fputc('\n', out);
        std::free(names);
    }
}

}  // namespace vantro
