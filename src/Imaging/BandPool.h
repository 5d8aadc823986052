#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantro::imaging {

// Runs the bands of one render on several threads: a TBB arena in the product; in the
// thread-sanitizer build a pool of plain threads of its own, whose hand-overs the sanitizer
// sees, so that a race inside a band is reported rather than lost in an uninstrumented
// scheduler. Any thread may run bands; the pool's own threads are named "render".
class BandPool {
  public:
    explicit BandPool(int threads);
    ~BandPool();
    BandPool(const BandPool&) = delete;
    BandPool& operator=(const BandPool&) = delete;

    int threads() const { return threads_; }
    // The cores this process may run on.
    static int defaultThreads();
    // Calls body(slot, band) for every band in [0, count) and returns when all are done. SLOT is
    // the calling thread's index in [0, threads()) while it runs a band, for per-thread scratch.
    void run(int count, const std::function<void(int slot, int band)>& body);

  private:
    struct Impl;
    int threads_;
    std::unique_ptr<Impl> impl_;
};

// Scratch of one run, one per slot, made on a slot's first use.
template <class T>
class PerSlot {
  public:
    PerSlot(
        const BandPool& pool, std::function<T()> make = [] { return T(); })
        : slots_(static_cast<size_t>(pool.threads())), make_(std::move(make)) {}
    T& local(int slot) {
        auto& value = slots_[static_cast<size_t>(slot)];
        if (!value)
            value.emplace(make_());
        return *value;
    }

  private:
    std::vector<std::optional<T>> slots_;
    std::function<T()> make_;
};

}  // namespace vantro::imaging
