// The game's own runner, headless, told to quit from outside as a person's
// system tells it: the terminal that started it closing under it, and a
// quit signal sent twice (one event's quit sent again at once, as a log-out
// or `timeout` sends it). Each is one request: the game ends in order with
// its save written and the first signal's exit code. The burst window is set
// far beyond any machine's need, so that no test rests on the machine's speed.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/GameRunnerProcess.h"
#include "tests/game/ProcessSignals.h"

namespace game_quit {

using processsignals::AllStopped;
using processsignals::OtherTakers;
using processsignals::SignalPending;

constexpr const char* kLongBurst = "ENGINE_QUIT_BURST_MS=3600000";

// A scratch folder for one run, removed with what it holds.
struct Folder {
    Folder() : path(gameharness::NewScratchFolder("game_quit")) {}
    ~Folder() {
        if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
    }
    std::string path;
    std::string log = path + "/debug.log", printed = path + "/printed.txt";
};

// The runner, headless, its saves in `folder`, with the long burst window,
// once its run has begun: its process id; 0 where it could not be started
// or its run never began (it is ended then).
pid_t StartHeadless(const Folder& folder) {
    if (folder.path.empty()) return 0;
    const pid_t pid =
        gamerunner::Start("", folder.path, {kLongBurst}, {"-headless", "-debugoutput", folder.log}, folder.printed);
    if (pid == 0 || gamerunner::WaitForText(folder.log, "Entering main loop.")) return pid;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return 0;
}

// The runner ended (`ended`, with `status`) in order: exit code `code`, its
// save written.
void ExpectEndedInOrder(const Folder& folder, bool ended, int status, int code) {
    ASSERT_TRUE(ended) << "the runner still ran at the deadline\n" << e2e::ReadFile(folder.printed);
    EXPECT_EQ(gamerunner::Ending(status), "exit " + std::to_string(code)) << e2e::ReadFile(folder.printed);
    EXPECT_TRUE(gamerunner::SaveWritten(folder.path)) << "no gamedata.sav was written";
}

// Two quit signals, the second sent as soon as the first is taken (no
// longer pending: sent together, the kernel would merge two of a kind into
// one). The game ends in order, its save written, with the first's code. So
// it does where copies keep coming, one every 20 microseconds, until
// the process has ended (a terminal's close, `timeout` or a log-out may send
// theirs at any moment of the game's end): those that land after its save,
// as the process leaves, ask nothing either.
TEST(GameQuitBurst, ASecondSignalSentOnceTheFirstIsTakenIsTheFirstsCopy) {
    struct Case {
        const char* name;
        int first, second;
        bool untilTheEnd;  // the second sent again and again until the process has ended
    };
    const Case cases[] = {{"TERM twice", SIGTERM, SIGTERM, false},
                          {"a HUP, then a TERM", SIGHUP, SIGTERM, false},
                          {"TERM, then TERMs until the end", SIGTERM, SIGTERM, true},
                          {"a HUP, then TERMs until the end", SIGHUP, SIGTERM, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        const pid_t pid = StartHeadless(folder);
        ASSERT_NE(pid, 0) << e2e::ReadFile(folder.printed);
        ASSERT_EQ(::kill(pid, c.first), 0);
        const bool taken = gamerunner::WaitUntil([&] { return !SignalPending(pid, c.first); });
        ASSERT_EQ(::kill(pid, c.second), 0);
        int status = 0;
        bool ended = false;
        if (c.untilTheEnd) {
            const auto until = std::chrono::steady_clock::now() + gamerunner::kDeadline;
            while (!(ended = ::waitpid(pid, &status, WNOHANG) != 0) && std::chrono::steady_clock::now() < until) {
                ::kill(pid, c.second);
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
        }
        if (!ended) ended = gamerunner::WaitForEnd(pid, &status);
        EXPECT_TRUE(taken) << "the first signal was never taken";
        ExpectEndedInOrder(folder, ended, status, 128 + c.first);
    }
}

// Quit signals that wait together, sent while the game could take none of
// them (stopped, then let go on): it takes them one at a time, lowest number
// first, whatever order they were sent in, so it ends in order with its
// save written and the exit code of the lowest. Every thread of the game
// but its main one holds them back, so none takes one beside it.
TEST(GameQuitBurst, SignalsSentTogetherAreTakenLowestNumberFirst) {
    struct Case {
        const char* name;
        std::vector<int> sent;
        int code;
    };
    const Case cases[] = {{"a TERM, then a HUP", {SIGTERM, SIGHUP}, 128 + SIGHUP},
                          {"a TERM, then an INT", {SIGTERM, SIGINT}, 128 + SIGINT},
                          {"a TERM, an INT and a HUP", {SIGTERM, SIGINT, SIGHUP}, 128 + SIGHUP},
                          {"a HUP, then a TERM", {SIGHUP, SIGTERM}, 128 + SIGHUP}};
    for (int round = 0; round < 3; ++round)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(round);
            Folder folder;
            const pid_t pid = StartHeadless(folder);
            ASSERT_NE(pid, 0) << e2e::ReadFile(folder.printed);
            EXPECT_EQ(OtherTakers(pid), "") << "threads beside the main one that take quit signals";
            ASSERT_EQ(::kill(pid, SIGSTOP), 0);
            const bool stopped = gamerunner::WaitUntil([&] { return AllStopped(pid); });
            for (const int signal : c.sent) ::kill(pid, signal);
            ::kill(pid, SIGCONT);
            int status = 0;
            const bool ended = gamerunner::WaitForEnd(pid, &status);
            EXPECT_TRUE(stopped) << "the game never stopped";
            ExpectEndedInOrder(folder, ended, status, c.code);
        }
}

// The processes whose parent is `parent` now.
std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    DIR* proc = ::opendir("/proc");
    if (!proc) return children;
    while (const dirent* entry = ::readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        const std::string stat = e2e::ReadFile("/proc/" + std::to_string(pid) + "/stat");
        // pid (name) state ppid ...: the name may hold spaces, not a ')' at its end.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        pid_t ppid = 0;
        if (rest >> state >> ppid && ppid == parent) children.push_back(pid);
    }
    ::closedir(proc);
    return children;
}

// The watcher's own exit codes where no terminal could be had, and where the
// game's run never began in it.
constexpr int kNoTerminal = 77;
constexpr int kNeverRan = 78;

// Runs in a process of its own, which takes in the game once its shell has
// gone (a subreaper): an interactive shell on a new pseudo-terminal starts
// the game in its foreground, its output sent to a file, as a person starts
// it from a terminal; once the game's run has begun the terminal closes (its
// master end). Writes how the game ended ("exit N", "signal N" or "still
// running", then ended) into `result`.
[[noreturn]] void RunInATerminalThenCloseIt(const std::string& folder, const std::string& result) {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const std::string log = folder + "/debug.log", printed = folder + "/printed.txt";
    std::vector<std::string> environment =
        gamerunner::Environment("", folder, {kLongBurst, "PS1=", "PS2=", "PROMPT_COMMAND=", "HISTFILE=/dev/null"});
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    int master = -1;
    const pid_t shell = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (shell < 0) ::_exit(kNoTerminal);
    if (shell == 0) {
        char bash[] = "/bin/bash", norc[] = "--norc", noprofile[] = "--noprofile", interactive[] = "-i";
        char* argv[] = {bash, norc, noprofile, interactive, nullptr};
        ::execve(bash, argv, envp.data());
        ::_exit(127);
    }
    std::string command;
    for (const std::string& word : gamerunner::CommandLine({"-headless", "-debugoutput", log}))
        command += "'" + word + "' ";
    command += ">'" + printed + "' 2>&1\n";
    if (::write(master, command.data(), command.size()) != static_cast<ssize_t>(command.size())) ::_exit(kNeverRan);
    // What the terminal shows (the command's echo) is read as it comes, as a terminal does.
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    const bool entered = gamerunner::WaitUntil([&] {
        char shown[256];
        while (::read(master, shown, sizeof shown) > 0) {
        }
        return e2e::ReadFile(log).find("Entering main loop.") != std::string::npos;
    });
    const std::vector<pid_t> started = ChildrenOf(shell);
    if (!entered) {
        for (const pid_t p : started) ::kill(p, SIGKILL);
        ::kill(shell, SIGKILL);
        ::_exit(kNeverRan);
    }
    ::close(master);
    // The shell and the game both end; the game is the one that is not the shell.
    std::string ending = "never seen";
    const bool done = gamerunner::WaitUntil([&] {
        int status = 0;
        pid_t p = 0;
        while ((p = ::waitpid(-1, &status, WNOHANG)) > 0)
            if (p != shell) ending = gamerunner::Ending(status);
        return p < 0;  // no child is left
    });
    if (!done) {
        ending = "still running";
        for (const pid_t p : started) ::kill(p, SIGKILL);
    }
    std::ofstream(result) << ending;
    ::_exit(0);
}

// The terminal the game was started from closes under it (its window
// closed, a remote login's end): the shell's hang-up of its job and the
// kernel's hang-up of the terminal's foreground reach the game about at
// once, on two of its threads as likely as not. One request: the game ends in order, exit
// 129 (HUP), its save written.
TEST(GameInATerminal, ClosingItEndsTheGameInOrderWithItsSave) {
    Folder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string result = folder.path + "/ending.txt";
    std::fflush(nullptr);
    const pid_t watcher = ::fork();
    ASSERT_NE(watcher, -1);
    if (watcher == 0) RunInATerminalThenCloseIt(folder.path, result);
    int status = 0;
    ASSERT_EQ(::waitpid(watcher, &status, 0), watcher);
    ASSERT_TRUE(WIFEXITED(status)) << gamerunner::Ending(status);
    if (WEXITSTATUS(status) == kNoTerminal) GTEST_SKIP() << "no pseudo-terminal could be had here";
    const std::string printed = e2e::ReadFile(folder.path + "/printed.txt");
    ASSERT_NE(WEXITSTATUS(status), kNeverRan) << "the game's run never began in the terminal\n" << printed;
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(e2e::ReadFile(result), "exit " + std::to_string(128 + SIGHUP)) << printed;
    EXPECT_TRUE(gamerunner::SaveWritten(folder.path)) << "no gamedata.sav was written\n" << printed;
}

}  // namespace game_quit
