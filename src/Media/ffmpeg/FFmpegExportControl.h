#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include "Media/MediaError.h"

namespace vantro::ff {

// The one place an export's stages report to: the first failure is the export's error, and a
// failure or a cancel stops every stage by waking what the running pipeline waits on. Any thread.
class ExportControl {
  public:
    // Keeps the first failure and stops the export. A failure of kind outOfMemory (an
    // allocation that failed) is told in the size of the pictures being exported.
    void fail(const MediaError& error);
    // Stops a running export; a no-op once the export has committed to publishing its movie.
    void cancel();
    // Ends cancelling: true when nothing stopped the export, which then publishes its movie and
    // completes whatever cancel() arrives meanwhile. Called once, by the export's own thread.
    bool commit();
    bool stopping() const { return failed_ || cancelled(); }
    bool failed() const { return failed_; }
    bool cancelled() const { return phase_ == Phase::cancelled; }
    std::optional<MediaError> error() const;

    // What a stop must wake while a pipeline runs (its queues and picture pool); called at once
    // when the export is already stopping. Cleared with nullptr before what it wakes is gone.
    void setWake(std::function<void()> wake);
    // The size of the pictures being exported, for the out-of-memory message.
    void setPictureSize(int width, int height);

    // Runs a stage; running out of memory in it fails the export instead of the program. A
    // stage's thread that cannot start (no room left for its stack) is memory running out too.
    template <typename Body>
    void guarded(Body&& body) {
        try {
            body();
        } catch (const std::bad_alloc&) {
            keep(outOfMemory());
        } catch (const std::system_error& e) {
            if (e.code() != std::errc::resource_unavailable_try_again)
                throw;
            keep(outOfMemory());
        }
    }

  private:
    void keep(const MediaError& error);
    void wake();
    MediaError outOfMemory() const;

    enum class Phase { running, cancelled, committed };
    std::atomic<Phase> phase_{Phase::running};
    std::atomic<bool> failed_{false};
    std::atomic<int> width_{0}, height_{0};
    std::atomic<int64_t> frameBytes_{0};
    // The two locks are never held together. The wake runs under wakeMutex_ and takes the locks
    // of the queues and the pool: so nothing may fail or cancel while holding one of those.
    mutable std::mutex errorMutex_;
    std::optional<MediaError> error_;
    // Held while waking, so the pipeline cannot clear its wake and destroy its queues meanwhile.
    std::mutex wakeMutex_;
    std::function<void()> wake_;
};

}  // namespace vantro::ff
