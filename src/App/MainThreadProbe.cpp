#include "App/MainThreadProbe.h"

#include <QAbstractEventDispatcher>
#include <QThread>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "App/MainThreadSampler.h"
#include "Core/Console.h"

namespace vantro {

namespace {

constexpr double kBudgetMs = 8.0;

double percentileMs(std::vector<int32_t> micros, double p) {
    if (micros.empty())
        return 0;
    const size_t at = std::min(micros.size() - 1, static_cast<size_t>(p * (micros.size() - 1)));
    std::nth_element(micros.begin(), micros.begin() + static_cast<ptrdiff_t>(at), micros.end());
    return micros[at] / 1000.0;
}

int64_t threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

std::unique_ptr<MainThreadProbe> MainThreadProbe::fromEnvironment() {
    const char* file = std::getenv("VANTRO_MAIN_THREAD_PROBE");
    if (!file || !*file)
        return nullptr;
    const char* stacks = std::getenv("VANTRO_MAIN_THREAD_PROBE_STACKS");
    return std::make_unique<MainThreadProbe>(file, stacks && std::string(stacks) == "1");
}

MainThreadProbe::MainThreadProbe(std::string file, bool sampleStacks) : file_(std::move(file)) {
    tasks_.reserve(1 << 16);
    if (sampleStacks)
        sampler_ = std::make_unique<MainThreadSampler>();
}

MainThreadProbe::~MainThreadProbe() = default;

void MainThreadProbe::enter() {
    if (depth_ == base_)
        begin(Clock::now());
    ++depth_;
}

void MainThreadProbe::leave(const char* receiverClass, int eventType) {
    --depth_;
    if (depth_ < base_)
        base_ = depth_;  // the nested loop has ended; its caller's task goes on
    if (depth_ != base_)
        return;
    const auto now = Clock::now();
    if (start_)
        record(now, receiverClass, eventType);
    // Inside a nested loop the caller's task resumes here until the loop blocks again.
    start_.reset();
    if (base_ > 0)
        begin(now);
}

void MainThreadProbe::aboutToBlock() {
    if (start_)
        record(Clock::now(), nullptr, 0);
    start_.reset();
    base_ = depth_;
}

void MainThreadProbe::begin(Clock::time_point at) {
    start_ = at;
    startCpuNs_ = threadCpuNs();
    if (sampler_)
        sampler_->setTask(
            std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count());
}

void MainThreadProbe::record(Clock::time_point end, const char* receiverClass, int eventType) {
    if (sampler_)
        sampler_->setTask(0);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(end - *start_);
    tasks_.push_back(Task{
        std::chrono::duration_cast<std::chrono::nanoseconds>(start_->time_since_epoch()).count(),
        static_cast<int32_t>(micros.count()), eventType,
        static_cast<int32_t>((threadCpuNs() - startCpuNs_) / 1000),
        receiverClass ? receiverClass : "(loop)"});
}

bool MainThreadProbe::write() const {
    std::FILE* out = std::fopen(file_.c_str(), "w");
    if (!out) {
        consoleLog("The main-thread probe cannot write " + file_);
        return false;
    }
    std::vector<int32_t> micros;
    micros.reserve(tasks_.size());
    const Task* longest = nullptr;
    int over = 0;
    for (const Task& t : tasks_) {
        std::fprintf(out, "task %lld %d %d %s %d\n", static_cast<long long>(t.startNs), t.micros,
                     t.eventType, t.receiver, t.cpuMicros);
        micros.push_back(t.micros);
        over += t.micros > kBudgetMs * 1000 ? 1 : 0;
        if (!longest || t.micros > longest->micros)
            longest = &t;
    }
    char summary[256];
    std::snprintf(summary, sizeof summary,
                  "main thread: %zu tasks, p99 %.1f ms, longest %.1f ms (event %d to %s), %d over "
                  "%.0f ms",
                  tasks_.size(), percentileMs(micros, 0.99), longest ? longest->micros / 1000.0 : 0,
                  longest ? longest->eventType : 0, longest ? longest->receiver : "-", over,
                  kBudgetMs);
    std::fprintf(out, "summary %s\n", summary);
    if (sampler_)
        sampler_->write(out);
    const bool ok = std::fclose(out) == 0;
    consoleLog(summary);
    return ok;
}

ProbedApplication::ProbedApplication(int& argc, char** argv)
    : QApplication(argc, argv), probe_(MainThreadProbe::fromEnvironment()) {
    if (!probe_)
        return;
    auto* dispatcher = QAbstractEventDispatcher::instance();
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                     [probe = probe_.get()] { probe->aboutToBlock(); });
}

ProbedApplication::~ProbedApplication() {
    if (probe_)
        probe_->write();
}

bool ProbedApplication::notify(QObject* receiver, QEvent* event) {
    // Threads of the toolkit with loops of their own deliver through here too: not timed.
    if (!probe_ || QThread::currentThread() != thread())
        return QApplication::notify(receiver, event);
    // The receiver and the event may be gone once delivered (a deferred delete, a closed window).
    const char* receiverClass = receiver ? receiver->metaObject()->className() : nullptr;
    const int type = static_cast<int>(event->type());
    probe_->enter();
    const bool handled = QApplication::notify(receiver, event);
    probe_->leave(receiverClass, type);
    return handled;
}

}  // namespace vantro
