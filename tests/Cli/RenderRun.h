#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/TestMedia.h"

namespace vantro::testing {

struct Run {
    int code;
    std::string output;  // stdout and stderr together
};

// Runs vantro-render with `args` (already quoted where needed) through the shell, so `prefix`
// may set limits for it ("ulimit -f 64;").
inline Run render(const std::string& args, const std::string& prefix = {}) {
    std::string out = commandOutput(prefix + std::string("\"") + VANTRO_RENDER + "\" " + args +
                                    " 2>&1; echo \"exit=$?\"");
    auto at = out.rfind("exit=");
    int code = at == std::string::npos ? -1 : std::stoi(out.substr(at + 5));
    return {code, out.substr(0, at)};
}

inline std::string q(const std::string& path) {
    return "\"" + path + "\"";
}

// The last non-empty line of a program's output.
inline std::string lastLine(const std::string& output) {
    auto end = output.find_last_not_of('\n');
    if (end == std::string::npos)
        return {};
    auto start = output.rfind('\n', end);
    return output.substr(start == std::string::npos ? 0 : start + 1,
                         end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// vantro-render started in the background with stdout and stderr into `log`.
inline pid_t spawnRender(const std::vector<std::string>& args, const std::string& log) {
    std::vector<std::string> all{VANTRO_RENDER};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, VANTRO_RENDER, &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace vantro::testing
