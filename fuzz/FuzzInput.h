#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace vantro::fuzz {

// The fuzzer's bytes as a file the readers can open by path: an in-memory file rewritten for
// every input, reached through /proc/self/fd.
class MemoryFile {
  public:
    MemoryFile() : fd_(::memfd_create("vantro-fuzz-input", MFD_CLOEXEC)) {
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    const std::string& write(const uint8_t* data, size_t size) {
        if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, data, size, 0) != static_cast<ssize_t>(size))
            __builtin_trap();  // the harness itself is broken
        return path_;
    }

  private:
    int fd_;
    std::string path_;
};

}  // namespace vantro::fuzz
