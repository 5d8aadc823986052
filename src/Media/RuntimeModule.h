#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vantro {

// A part of the program kept in a module of its own (a shared object opened while the program
// runs), so that start-up does not wait for its libraries to load and bind. The module has one
// entry point, a function without arguments that returns its table. Thread-safe.
class RuntimeModule {
  public:
    // WHAT names the module in messages ("The codecs"); ENTRY is the entry point's symbol;
    // THREAD the name of the loading thread; CONSEQUENCE what a failed load means for the user.
    RuntimeModule(std::string what, std::string entry, std::string thread, std::string consequence);
    ~RuntimeModule();
    RuntimeModule(const RuntimeModule&) = delete;
    RuntimeModule& operator=(const RuntimeModule&) = delete;

    // Where the module is; nothing is loaded yet, and preload() is promised: other threads wait
    // for it, the calling thread loads the module itself should it ask first. Once only.
    void use(const std::string& path);
    // Starts loading the module on a thread of its own (once; later calls do nothing).
    void preload();
    // The entry point's table: a caller before the load has ended waits for it (see use()).
    // Null when the module failed to load, or none was named.
    const void* table();
    // Why the module could not be loaded; empty while it loads or once it has.
    std::optional<std::string> error();

  private:
    enum class State { unused, waiting, loading, loaded, failed };
    // Called with the state set to loading, without the lock.
    void load();

    const std::string what_, entry_, threadName_, consequence_;
    std::mutex mutex_;
    std::condition_variable ended_;
    State state_ = State::unused;
    std::string path_;
    std::thread::id owner_;  // the thread that named the module (the main thread)
    std::string error_;
    const void* table_ = nullptr;
    std::thread loader_;
};

}  // namespace vantro
