#include "EncoderPipe.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace vantro::artwork {

EncoderPipe::EncoderPipe(const std::string& ffmpeg, const std::string& output, int width,
                         int height, int fps) {
    std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (pipe(fds) != 0)
        return;
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::string rate = std::to_string(fps);
    // x264's bytes depend on its thread count, which defaults to the machine's cores: a fixed count
    // makes the footage, and every effect drawn over it, the same on every machine.
    std::vector<std::string> args = {
        ffmpeg,       "-nostdin", "-loglevel", "error",   "-y",        "-f",   "rawvideo",
        "-pix_fmt",   "rgba",     "-s",        size,      "-r",        rate,   "-i",
        "-",          "-c:v",     "libx264",   "-preset", "ultrafast", "-crf", "18",
        "-pix_fmt",   "yuv420p",  "-g",        "15",      "-threads",  "4",    "-movflags",
        "+faststart", "-an",      output};
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (pid == 0) {
        dup2(fds[0], STDIN_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[0]);
    fd_ = fds[1];
    pid_ = pid;
}

EncoderPipe::~EncoderPipe() {
    finish();
}

bool EncoderPipe::write(const std::vector<uint8_t>& rgba) {
    if (fd_ < 0)
        return false;
    size_t done = 0;
    while (done < rgba.size()) {
        ssize_t n = ::write(fd_, rgba.data() + done, rgba.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool EncoderPipe::finish() {
    if (fd_ >= 0) {
        // Must precede the wait: ffmpeg reads until end of input, so waiting with the pipe open
        // would hang.
        close(fd_);
        fd_ = -1;
    }
    if (pid_ < 0)
        return false;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vantro::artwork
