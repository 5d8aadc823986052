#include "Imaging/BandPool.h"

#include <algorithm>

#if VANTRO_BANDS_ON_OWN_THREADS
#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Core/ThreadName.h"
#include "Core/ThreadPriority.h"
#else
#include <tbb/blocked_range.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#endif

namespace vantro::imaging {

#if VANTRO_BANDS_ON_OWN_THREADS

// The caller works as slot 0 and the pool's threads as the others. One run at a time: a second
// caller waits for the first run to end.
struct BandPool::Impl {
    explicit Impl(int threads) {
        for (int slot = 1; slot < threads; ++slot)
            workers.emplace_back([this, slot](const std::stop_token& stop) { work(slot, stop); });
    }
    ~Impl() {
        for (auto& worker : workers)
            worker.request_stop();
        wake.notify_all();
    }

    void run(int count, const std::function<void(int, int)>& body) {
        std::lock_guard one(runMutex);
        {
            std::lock_guard lock(mutex);
            job = &body;
            bands = count;
            next = 0;
            running = static_cast<int>(workers.size());
            ++generation;
        }
        wake.notify_all();
        take(0, body);
        std::unique_lock lock(mutex);
        finished.wait(lock, [this] { return running == 0; });
        job = nullptr;
    }

    void take(int slot, const std::function<void(int, int)>& body) {
        for (int band = next.fetch_add(1); band < bands; band = next.fetch_add(1))
            body(slot, band);
    }

    void work(int slot, const std::stop_token& stop) {
        nameThisThread("render");
        lowerThisThreadsPriority();
        unsigned long seen = 0;
        for (;;) {
            const std::function<void(int, int)>* body = nullptr;
            {
                std::unique_lock lock(mutex);
                if (!wake.wait(lock, stop, [&] { return generation != seen; }))
                    return;
                seen = generation;
                body = job;
            }
            take(slot, *body);
            std::lock_guard lock(mutex);
            if (--running == 0)
                finished.notify_one();
        }
    }

    std::mutex runMutex;  // taken before mutex, never the other way round
    std::mutex mutex;     // guards job, bands, running and generation
    std::condition_variable_any wake;
    std::condition_variable finished;
    const std::function<void(int, int)>* job = nullptr;
    int bands = 0;
    std::atomic<int> next{0};
    int running = 0;
    unsigned long generation = 0;
    std::vector<std::jthread> workers;  // last: joined before the rest goes
};

void BandPool::run(int count, const std::function<void(int, int)>& body) {
    impl_->run(count, body);
}

int BandPool::defaultThreads() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0)
        return 1;
    return CPU_COUNT(&cores);
}

#else

struct BandPool::Impl {
    explicit Impl(int threads) : arena(threads) {}
    tbb::task_arena arena;
};

int BandPool::defaultThreads() {
    return tbb::info::default_concurrency();
}

void BandPool::run(int count, const std::function<void(int, int)>& body) {
    impl_->arena.execute([&] {
        tbb::parallel_for(tbb::blocked_range<int>(0, count), [&](const tbb::blocked_range<int>& r) {
            const int slot =
                std::clamp(tbb::this_task_arena::current_thread_index(), 0, threads_ - 1);
            for (int band = r.begin(); band != r.end(); ++band)
                body(slot, band);
        });
    });
}

#endif

BandPool::BandPool(int threads) : threads_(std::max(1, threads)), impl_(new Impl(threads_)) {}

BandPool::~BandPool() = default;

}  // namespace vantro::imaging
