// The headless crash handlers, in a child process: a fault prints the
// engine's texts and ends with exit code 1, never a dialog or a core dump.
#include "engine/runner/HeadlessHandlers.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/code/Calls.h"
#include "engine/code/RunState.h"
#include "engine/platform/MemoryManager.h"

namespace headless_handlers {

struct ChildResult {
    int exitCode = -1;
    std::string out;
};

// Runs the body in a child whose standard output and error go to a pipe; a
// child still running after `limit` is killed, so a hung report fails.
template <typename Body>
ChildResult InChild(Body body, std::chrono::seconds limit = std::chrono::seconds(120)) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        body();
        _exit(99);  // the handlers should have ended the child first
    }
    ::close(fds[1]);
    std::thread killer([pid, limit] {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(pid, SIGKILL);
    });
    ChildResult r;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) r.out.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    killer.join();
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

TEST(HeadlessHandlers, AFaultPrintsTheScriptStackAndExitsWithCode1) {
    const ChildResult r = InChild([] {
        g_Headless = true;
        Runner_InstallHeadlessHandlers();
        StackTraceRecord outer, inner;
        StackTrace_Push(outer, "tsl_Script_Outer");
        StackTrace_Push(inner, "tsl_Script_Inner");
        ::raise(SIGSEGV);
    });
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("\nException detected during headless!\nTSL stack frame is!\n"), std::string::npos) << r.out;
    const size_t inner = r.out.find("tsl_Script_Inner");
    const size_t outer = r.out.find("tsl_Script_Outer");
    EXPECT_NE(inner, std::string::npos);
    EXPECT_NE(outer, std::string::npos);
    EXPECT_LT(inner, outer);  // innermost first
    EXPECT_NE(r.out.find("Exception happened code=0000000b address="), std::string::npos) << r.out;
}

TEST(HeadlessHandlers, AReportStuckOnTheAllocatorsLockIsCutShortWithTheFaultsLine) {
    // Another thread holds the memory manager's lock for good, as a fault
    // inside the allocator leaves it: the report cannot allocate.
    const auto started = std::chrono::steady_clock::now();
    const ChildResult r = InChild([] {
        g_Headless = true;
        MemoryManager::Init();
        Runner_SetCrashReportSeconds(1);
        Runner_InstallHeadlessHandlers();
        std::thread holder([] {
            MemoryManager_Lock();
            for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
        });
        holder.detach();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::raise(SIGSEGV);
    });
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("Exception detected during headless!"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Exception happened code=0000000b address=0x"), std::string::npos) << r.out;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
}

TEST(HeadlessHandlers, AReportStuckOnTheFileListsLockIsCutShortToo) {
    // A fault while the C library's list of open files is locked (one thread
    // flushes them all and waits on a file another holds): opening a file,
    // as reading the process's map to find a thread's stack does, waits for
    // good, and the watchdog itself must not.
    const ChildResult r = InChild(
        [] {
            g_Headless = true;
            Runner_SetCrashReportSeconds(1);
            Runner_InstallHeadlessHandlers();
            FILE* held = std::tmpfile();
            if (!held) _exit(98);
            std::fputc('x', held);
            std::thread holder([held] {
                ::flockfile(held);
                for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
            });
            holder.detach();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::thread flusher([] { std::fflush(nullptr); });
            flusher.detach();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ::raise(SIGSEGV);
        },
        std::chrono::seconds(30));
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("Exception happened code=0000000b address=0x"), std::string::npos) << r.out;
}

TEST(HeadlessHandlers, EveryFaultSignalIsCaught) {
    for (int signal : {SIGBUS, SIGFPE, SIGILL}) {
        SCOPED_TRACE(signal);
        const ChildResult r = InChild([signal] {
            Runner_InstallHeadlessHandlers();
            ::raise(signal);
        });
        EXPECT_EQ(r.exitCode, 1) << r.out;
        char code[64];
        std::snprintf(code, sizeof code, "Exception happened code=%08x", signal);
        EXPECT_NE(r.out.find(code), std::string::npos) << r.out;
    }
}

TEST(HeadlessHandlers, AnAbortIsReportedAsARuntimeLibraryError) {
    const ChildResult r = InChild([] {
        Runner_InstallHeadlessHandlers();
        ::abort();
    });
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("Error type 6 at abort line 0 in "), std::string::npos) << r.out;
}

TEST(HeadlessHandlers, RemovedHandlersLeaveTheDefaultAction) {
    const ChildResult r = InChild([] {
        Runner_InstallHeadlessHandlers();
        Runner_RemoveHeadlessHandlers();
        ::raise(SIGTERM);  // untouched by the handlers
    });
    EXPECT_EQ(r.exitCode, 128 + SIGTERM);
    EXPECT_EQ(r.out.find("Exception detected"), std::string::npos);
}

}  // namespace headless_handlers
