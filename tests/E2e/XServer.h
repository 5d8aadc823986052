#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vantro::e2e {

// A child process started with posix_spawnp; stopped (TERM, then KILL) with the object.
class Process {
  public:
    Process() = default;
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {}) {
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        for (const auto& e : extraEnv) {
            const auto name = e.substr(0, e.find('=') + 1);
            std::erase_if(env, [&](const std::string& x) { return x.rfind(name, 0) == 0; });
            env.push_back(e);
        }
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&pid_, args[0], nullptr, nullptr, args.data(), envp.data()) != 0)
            pid_ = -1;
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() { stop(); }

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool running() {
        if (pid_ <= 0)
            return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pid_ = -1;
            return false;
        }
        return true;
    }
    // Waits up to TIMEOUT for the process to end; its exit status, or -2 when it still runs.
    int wait(std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (running()) {
            if (std::chrono::steady_clock::now() > end)
                return -2;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return exitStatus_;
    }
    // kill -9: the end a program cannot prepare for.
    void killHard() {
        if (!running())
            return;
        kill(pid_, SIGKILL);
        wait(std::chrono::milliseconds(5000));
    }
    void stop() {
        if (!running())
            return;
        kill(pid_, SIGTERM);
        if (wait(std::chrono::milliseconds(3000)) == -2) {
            kill(pid_, SIGKILL);
            wait(std::chrono::milliseconds(3000));
        }
    }

  private:
    pid_t pid_ = -1;
    int exitStatus_ = -1;
};

// An Xvfb on a display number it picks itself (-displayfd: the server takes the first free
// display's lock and then says which, so tests starting side by side never pick the same one),
// with a screen of SCREEN pixels (and depth); stopped with the object. It never resets: by default
// an X server resets when its last client goes and refuses connections meanwhile, so a program
// started right after a killed one could not connect.
class XServer {
  public:
    explicit XServer(const std::string& screen = "1280x1024x24") {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        fcntl(fds[1], F_SETFD, 0);  // the server's end, inherited across the spawn
        server_ = std::make_unique<Process>(
            std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                     screen, "-nolisten", "tcp", "-noreset"});
        close(fds[1]);
        // The number comes once the server accepts connections; a loaded machine may be slow.
        std::string answer;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (answer.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            pollfd readable{fds[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0)
                break;
            char buffer[16];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            answer.append(buffer, static_cast<size_t>(n));
        }
        close(fds[0]);
        const auto newline = answer.find('\n');
        if (newline == std::string::npos || newline == 0 || !server_->running()) {
            server_.reset();
            return;
        }
        display_ = answer.substr(0, newline);
        display_.insert(display_.begin(), ':');
    }
    bool ok() const { return server_ != nullptr; }
    const std::string& display() const { return display_; }

  private:
    std::string display_;
    std::unique_ptr<Process> server_;
};

}  // namespace vantro::e2e
