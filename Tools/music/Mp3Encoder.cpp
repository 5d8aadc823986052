/*
 * Feeds raw stereo float samples through a pipe to an ffmpeg child process, which writes the MP3.
 * The constructor starts the child, write passes on blocks of samples, and finish closes the pipe,
 * waits for the child and gives the verdict; the destructor does this if the caller has not. A
 * failed write is remembered in failed_, so finish cannot report success afterwards.
 */
#include "Mp3Encoder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

#include <vector>

extern char** environ;

namespace vantro::music {

Mp3Encoder::Mp3Encoder(const std::string& ffmpeg, const std::string& outputPath, int sampleRate) {
    // Close-on-exec, so an encoder started by another thread never inherits this pipe's write end
    // (it would hold the pipe open and neither encoder would ever see the end of its input).
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        failed_ = true;
        return;
    }
    std::string rate = std::to_string(sampleRate);
    std::vector<std::string> args = {
        ffmpeg,          "-nostdin", "-hide_banner", "-loglevel",  "error", "-y",   "-f",
        "f32le",         "-ar",      rate,           "-ac",        "2",     "-i",   "pipe:0",
        "-map_metadata", "-1",       "-c:a",         "libmp3lame", "-b:a",  "128k", "-f",
        "mp3",           outputPath};
    // argv points into the strings of args, so args must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made by dup2 does not inherit close-on-exec, so it survives as the child's standard
    // input.
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, ffmpeg.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its read end; otherwise a write after the child's death could block on a
    // full pipe instead of failing.
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        failed_ = true;
        return;
    }
    pid_ = pid;
    fd_ = fds[1];
}

Mp3Encoder::~Mp3Encoder() {
    if (pid_ > 0)
        finish();
}

bool Mp3Encoder::write(const float* interleaved, size_t frames) {
    if (!ok())
        return false;
    const char* p = reinterpret_cast<const char*>(interleaved);
    // Two floats per frame make 8 bytes. The pipe may accept just part of them at a time, hence
    // the loop.
    size_t left = frames * 2 * sizeof(float);
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failed_ = true;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool Mp3Encoder::finish() {
    // Closing has to come before the wait: the child sees the end of its input only then, and
    // would otherwise keep reading while this side waits for it to exit.
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (pid_ <= 0)
        return false;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR) {
            status = -1;
            break;
        }
    }
    // Marks the child as collected, so a second call returns false and the destructor does not
    // wait again.
    pid_ = -1;
    return !failed_ && status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vantro::music
