#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "Engine/Draft.h"

namespace vantro {

// Writes drafts on a thread of its own ("draft writer"), so the main thread only hands a copy
// over. Drafts that arrive while one is being written are coalesced: only the newest one of each
// file is written next. The source's identity (size, time, fingerprint) is filled in here, once
// per video, since hashing its first and last MiB is file work.
class DraftWriter {
  public:
    // Called on the writer thread after each write with the file and an error (empty: written).
    using Written = std::function<void(const std::string& file, const std::string& error)>;

    explicit DraftWriter(Written written = {});
    ~DraftWriter();  // writes what is pending, then ends the thread
    DraftWriter(const DraftWriter&) = delete;
    DraftWriter& operator=(const DraftWriter&) = delete;

    void submit(std::string file, Draft draft);
    // Runs `task` on the writer thread once every draft submitted before it is written: reading
    // and removing drafts go this way, so they never race a write of the same file.
    void post(std::function<void()> task);
    // Drops the pending draft of `file` and removes the file (after any write under way).
    void remove(const std::string& file);
    // Whether a draft is waiting or being written.
    bool isBusy() const { return busy_.load(); }
    // Waits until everything submitted so far is on disk (tests, the end of the program).
    void flush();

  private:
    void run();
    std::optional<DraftSource> identity(const std::string& path, std::string* error);

    Written written_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::map<std::string, Draft> pending_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    bool writing_ = false;
    std::atomic<bool> busy_{false};
    std::map<std::string, DraftSource> identities_;  // writer thread only
    std::thread thread_;
};

}  // namespace vantro
