#include "Engine/DraftWriter.h"

#include "Core/Console.h"
#include "Core/ThreadName.h"
#include "Core/ThreadPriority.h"
#include "Engine/DraftCodec.h"
#include "Engine/DraftFiles.h"

namespace vantro {

DraftWriter::DraftWriter(Written written) : written_(std::move(written)) {
    thread_ = std::thread([this] { run(); });
}

DraftWriter::~DraftWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void DraftWriter::submit(std::string file, Draft draft) {
    {
        std::lock_guard lock(mutex_);
        pending_[std::move(file)] = std::move(draft);
        busy_ = true;
    }
    wake_.notify_one();
}

void DraftWriter::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        busy_ = true;
    }
    wake_.notify_one();
}

void DraftWriter::remove(const std::string& file) {
    {
        std::lock_guard lock(mutex_);
        pending_.erase(file);
    }
    post([file] { DraftFiles::remove(file); });
}

void DraftWriter::flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return pending_.empty() && tasks_.empty() && !writing_; });
}

std::optional<DraftSource> DraftWriter::identity(const std::string& path, std::string* error) {
    // A video is not expected to change under the editor; hashing it again on every stroke would
    // be wasted reading.
    if (auto it = identities_.find(path); it != identities_.end())
        return it->second;
    auto source = DraftFiles::identify(path, error);
    if (source)
        identities_[path] = *source;
    return source;
}

void DraftWriter::run() {
    nameThisThread("draft writer");
    lowerThisThreadsPriority();
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty() || !tasks_.empty(); });
        if (pending_.empty() && !tasks_.empty()) {
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            writing_ = true;
            lock.unlock();
            task();
            lock.lock();
            writing_ = false;
            busy_ = !pending_.empty() || !tasks_.empty();
            if (!busy_)
                idle_.notify_all();
            continue;
        }
        if (pending_.empty()) {
            if (stopping_)
                return;
            continue;
        }
        auto node = pending_.extract(pending_.begin());
        writing_ = true;
        lock.unlock();
        std::string error;
        Draft& draft = node.mapped();
        if (auto source = identity(draft.source.path, &error)) {
            draft.source = *source;
            DraftFiles::writeAtomically(node.key(), DraftCodec::encode(draft), &error);
        } else {
            error = "the video cannot be read (" + error + ")";
        }
        if (!error.empty())
            consoleLog("Draft not written: " + error);
        if (written_)
            written_(node.key(), error);
        lock.lock();
        writing_ = false;
        busy_ = !pending_.empty() || !tasks_.empty();
        if (!busy_)
            idle_.notify_all();
    }
}

}  // namespace vantro
