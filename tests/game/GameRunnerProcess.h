// The game's own runner program as a process of its own: started on the
// generated data file with its saves in a scratch folder, waited for by what
// it writes, and judged by how it ended and whether its save was written.
// Every wait is bounded by a deadline far beyond any machine's need.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/runner/startup/EndToEndSupport.h"
#include "tests/game/common/GameTestSupport.h"

extern char** environ;

namespace gamerunner {

inline constexpr std::chrono::seconds kDeadline{60};

// The game's own runner program of the build, beside its data file.
inline std::string RunnerPath() {
    const std::string data = gametest::GeneratedDataFile();
    return data.substr(0, data.rfind('/')) + "/runner";
}

// The environment a runner is started with: this one's, on the private X
// server `display` (none where it is empty), its saves in `folder`, and
// `extra` ("NAME=value") besides.
inline std::vector<std::string> Environment(const std::string& display, const std::string& folder,
                                            const std::vector<std::string>& extra) {
    std::vector<std::string> kept;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0 &&
            std::strncmp(*e, "SDL_VIDEODRIVER=", 16) != 0 && std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0 &&
            std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0)
            kept.emplace_back(*e);
    // An exit in the middle of a frame (Xlib's, say) leaves everything in
    // use: a sanitizer build's leak check at that exit is not the point.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    kept.push_back(std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") + ":detect_leaks=0");
    if (!display.empty()) {
        kept.push_back("DISPLAY=:" + display);
        kept.emplace_back("SDL_VIDEODRIVER=x11");
    }
    kept.push_back(std::string("XDG_DATA_HOME=") + folder);  // its saves stay in the scratch folder
    kept.insert(kept.end(), extra.begin(), extra.end());
    return kept;
}

// The runner's command line: the program, -game and the generated data file, then `args`.
inline std::vector<std::string> CommandLine(const std::vector<std::string>& args) {
    std::vector<std::string> words = {RunnerPath(), "-game", gametest::GeneratedDataFile()};
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

// The runner started with Environment(display, folder, extra) and
// CommandLine(args); what it prints goes to `printed` (a file's path), or
// nowhere where that is empty. 0 where it could not be started.
inline pid_t Start(const std::string& display, const std::string& folder, const std::vector<std::string>& extra,
                   const std::vector<std::string>& args, const std::string& printed) {
    std::vector<std::string> environment = Environment(display, folder, extra), words = CommandLine(args);
    std::vector<char*> envp, argv;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string output = printed.empty() ? "/dev/null" : printed;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for `done` to hold, looking again every few milliseconds; false once
// the deadline has passed.
template <typename Done>
bool WaitUntil(Done done) {
    const auto until = std::chrono::steady_clock::now() + kDeadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The runner's end, so that a hang fails the test instead of stopping the
// test program; false when it was still running and has been killed.
inline bool WaitForEnd(pid_t pid, int* status) {
    pid_t waited = 0;
    WaitUntil([&] { return (waited = ::waitpid(pid, status, WNOHANG)) != 0; });
    if (waited != 0) return true;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, status, 0);
    return false;
}

// The file at `path` holds `text` (a runner's debug log, say).
inline bool WaitForText(const std::string& path, const char* text) {
    return WaitUntil([&] { return e2e::ReadFile(path).find(text) != std::string::npos; });
}

// A save was written in the scratch folder (a fresh one holds none: the
// game writes gamedata.sav first at its end).
inline bool SaveWritten(const std::string& folder) {
    return std::system(("test -n \"$(find '" + folder + "' -name gamedata.sav -size +0)\"").c_str()) == 0;
}

// How a process ended, in words: "exit N" or "signal N".
inline std::string Ending(int status) {
    return WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                             : "signal " + std::to_string(WTERMSIG(status));
}

}  // namespace gamerunner
