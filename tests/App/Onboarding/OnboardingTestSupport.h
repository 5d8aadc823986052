#pragma once

#include <QCoreApplication>

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Console.h"
#include "support/QtTestApp.h"

namespace vantro::testing {

// Web views need shared GL contexts before the application exists, and Chromium must run
// without its GPU process offscreen (and without its sandbox as root).
inline const bool webEngineReady = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (!std::getenv("QTWEBENGINE_CHROMIUM_FLAGS")) {
        std::string flags = "--disable-gpu --disable-gpu-compositing";
        if (::geteuid() == 0)
            flags += " --no-sandbox";
        ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
    }
    return true;
}();

// The console lines printed while it lives (from any thread).
class ConsoleCapture {
  public:
    ConsoleCapture() {
        setConsoleSink([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    ~ConsoleCapture() { setConsoleSink({}); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool contains(const std::string& part) const {
        for (const auto& line : lines()) {
            if (line.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace vantro::testing
