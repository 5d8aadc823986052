/*
 * Writes console lines to stderr, or to a sink set in its place, one at a time under a shared
 * mutex.
 */
#include "Core/Console.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace vantro {
namespace {
std::mutex& consoleMutex() {
    static std::mutex m;
    return m;
}
std::function<void(std::string_view)>& consoleSink() {
    static std::function<void(std::string_view)> sink;
    return sink;
}
}  // namespace

void consoleLog(std::string_view line) {
    std::lock_guard lock(consoleMutex());
    if (consoleSink()) {
        // The mutex is held during the call, so a sink must not call consoleLog or setConsoleSink.
        consoleSink()(line);
        return;
    }
    std::string text(line);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void setConsoleSink(std::function<void(std::string_view)> sink) {
    std::lock_guard lock(consoleMutex());
    consoleSink() = std::move(sink);
}

}  // namespace vantro
