#include "Media/RuntimeModule.h"

#include <dlfcn.h>

#include "Core/Console.h"
#include "Core/ThreadName.h"

namespace vantro {

RuntimeModule::RuntimeModule(std::string what, std::string entry, std::string thread,
                             std::string consequence)
    : what_(std::move(what)),
      entry_(std::move(entry)),
      threadName_(std::move(thread)),
      consequence_(std::move(consequence)) {}

RuntimeModule::~RuntimeModule() {
    if (loader_.joinable())
        loader_.join();
}

void RuntimeModule::load() {
    std::string why;
    const void* found = nullptr;
    // Bound at once, on the loading thread, so no call later stops to resolve a symbol.
    if (void* handle = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        auto entry = reinterpret_cast<const void* (*)()>(dlsym(handle, entry_.c_str()));
        found = entry ? entry() : nullptr;
        if (!found)
            why = path_ + " has no entry point " + entry_;
    } else {
        const char* reason = dlerror();
        why = reason ? reason : path_ + " could not be opened";
    }
    if (!found)
        consoleLog(what_ + " could not be loaded, " + consequence_ + ": " + why);
    std::lock_guard lock(mutex_);
    table_ = found;
    error_ = why;
    state_ = found ? State::loaded : State::failed;
    ended_.notify_all();
}

void RuntimeModule::use(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (state_ == State::unused) {
        path_ = path;
        owner_ = std::this_thread::get_id();
        state_ = State::waiting;
    }
}

void RuntimeModule::preload() {
    std::lock_guard lock(mutex_);
    if (state_ != State::waiting)
        return;
    state_ = State::loading;
    loader_ = std::thread([this] {
        nameThisThread(threadName_.c_str());
        load();
    });
}

const void* RuntimeModule::table() {
    std::unique_lock lock(mutex_);
    // Other threads wait for the preload; the thread that will start it cannot, and loads now.
    if (state_ == State::waiting && std::this_thread::get_id() == owner_) {
        state_ = State::loading;
        lock.unlock();
        load();
        lock.lock();
    }
    ended_.wait(lock, [this] { return state_ != State::loading && state_ != State::waiting; });
    return table_;
}

std::optional<std::string> RuntimeModule::error() {
    std::lock_guard lock(mutex_);
    if (state_ != State::failed)
        return std::nullopt;
    return error_;
}

}  // namespace vantro
