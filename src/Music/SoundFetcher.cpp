/*
 * Turns the callback-based resource requests into blocking calls with a time limit. Completions
 * write into a mailbox under its mutex and signal the waiting thread, which does all further work
 * itself. The mailbox is shared with the callbacks, so one that fires after a timeout still writes
 * to live memory.
 */
#include "Music/SoundFetcher.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vantro {
namespace {

// What the completions hand back to the waiting thread.
struct Mailbox {
    // Guards the fields below and, in list, the vector of answers too.
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    std::optional<ResourceError> error;
    double fraction = 0;
    bool fractionChanged = false;
};

}  // namespace

SoundFetcher::SoundFetcher(std::shared_ptr<ResourceRequestFactory> requests, double timeoutSeconds)
    : requests_(std::move(requests)), timeoutSeconds_(timeoutSeconds) {}

std::vector<SoundFetcher::Listing> SoundFetcher::list() {
    const auto& rows = soundCatalogue();
    auto box = std::make_shared<Mailbox>();
    // An empty entry means no answer yet, which is distinct from an answer of false.
    auto answers = std::make_shared<std::vector<std::optional<bool>>>(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        auto request = requests_->makeRequest({rows[i].tag});
        // The mutex is not held while requests are issued, because a completion may run at once on
        // this thread, as those of LocalFileRequests do, and would then lock it twice.
        request->conditionallyBeginAccessingResources([box, answers, i](bool available) {
            std::lock_guard lock(box->mutex);
            (*answers)[i] = available;
            box->changed.notify_all();
        });
        request->endAccessingResources();
    }
    std::vector<Listing> out;
    std::unique_lock lock(box->mutex);
    box->changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds_), [&] {
        for (const auto& a : *answers) {
            if (!a)
                return false;
        }
        return true;
    });
    for (size_t i = 0; i < rows.size(); ++i) {
        // Tracks still unanswered at the timeout are listed as unloaded. The lock is still held
        // because late answers may be arriving.
        bool onDevice = (*answers)[i].value_or(false);
        out.push_back({rows[i], onDevice ? SoundState::downloaded : SoundState::unloaded});
    }
    return out;
}

// Rejects an unknown tag before making a request, then waits for completion while passing progress
// on from the calling thread.
SoundFetcher::Result SoundFetcher::fetch(const std::string& tag,
                                         const ProgressHandler& onProgress) {
    const SoundCatalogueRow* row = nullptr;
    for (const auto& r : soundCatalogue()) {
        if (r.tag == tag)
            row = &r;
    }
    if (!row)
        return {std::nullopt, ResourceError{"no catalogue track is tagged \"" + tag + "\""}};

    auto box = std::make_shared<Mailbox>();
    auto request = requests_->makeRequest({tag});
    auto observation = request->progress().observeFractionCompleted(
        [box](ProgressObservation& o, double fraction) {
            if (fraction == 1.0)
                o.invalidate();
            std::lock_guard lock(box->mutex);
            box->fraction = fraction;
            box->fractionChanged = true;
            box->changed.notify_all();
        });
    request->beginAccessingResources([box](std::optional<ResourceError> error) {
        std::lock_guard lock(box->mutex);
        box->finished = true;
        box->error = std::move(error);
        box->changed.notify_all();
    });

    // One deadline covers the whole fetch, so progress does not extend it. The cast is needed
    // because a duration in double does not convert implicitly to the clock's integer ticks.
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(timeoutSeconds_));
    std::optional<ResourceError> error;
    bool finished = false;
    {
        std::unique_lock lock(box->mutex);
        while (!box->finished) {
            // False only when the deadline passes with neither news nor completion, so a result
            // arriving just in time still counts.
            if (!box->changed.wait_until(lock, deadline,
                                         [&] { return box->finished || box->fractionChanged; })) {
                break;
            }
            if (box->fractionChanged) {
                box->fractionChanged = false;
                // Only the latest value is kept: if 0.2 and 0.3 arrive while the handler is busy,
                // it next sees 0.3.
                double fraction = box->fraction;
                if (onProgress) {
                    // Released during the handler so that a slow one does not block the
                    // completions.
                    lock.unlock();
                    onProgress(fraction);
                    lock.lock();
                }
            }
        }
        finished = box->finished;
        error = box->error;
    }
    // Stops progress reports on every outcome, including a timeout.
    observation->invalidate();
    request->endAccessingResources();
    if (!finished)
        return {std::nullopt, ResourceError{"timed out waiting for \"" + tag + "\""}};
    if (error)
        return {std::nullopt, error};
    auto path = request->pathForResource(row->tag, row->ext);
    if (!path)
        return {std::nullopt, ResourceError{"\"" + tag + "\" is not on the device"}};
    // Success always ends with 1.0, even if the request reported no progress; a handler may
    // therefore see 1.0 twice.
    if (onProgress)
        onProgress(1.0);
    return {path, std::nullopt};
}

}  // namespace vantro
