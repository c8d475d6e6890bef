// A recursion that exhausts the native stack, in a child process: headless it
// ends with "Stack overflow detected - <running code>" and exit code 1; with
// a window the "Stack overflow..." box names the code; other faults keep
// their own reports.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "engine/code/CodeEntry.h"
#include "engine/code/RunState.h"
#include "engine/runner/HeadlessHandlers.h"
#include "engine/vm/VMState.h"

namespace stack_overflow {

struct ChildResult {
    int exitCode = -1;
    std::string out;
};

template <typename Body>
ChildResult InChild(Body body) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        body();
        _exit(99);
    }
    ::close(fds[1]);
    ChildResult r;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) r.out.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

volatile int g_stop = 0;

// Deep enough frames that the guard is reached quickly; the volatile stop
// keeps the compiler from proving the recursion endless.
__attribute__((noinline)) int Recurse(int depth) {
    volatile char pad[2048];
    pad[depth % 2048] = static_cast<char>(depth);
    if (g_stop) return pad[0];
    return Recurse(depth + 1) + pad[depth % 2048];
}

// A frame of the interpreter with its code's name, as the loops make it current.
VMFrame g_frame;

void RunAsBytecode(const char* name) {
    g_frame.name = name;
    VM_MakeCurrent(&g_frame);
}

TEST(StackOverflow, HeadlessReportsTheRunningBytecodeAndExitsWith1) {
    const ChildResult r = InChild([] {
        g_Headless = true;
        Runner_InstallHeadlessHandlers();
        RunAsBytecode("tsl_Script_deep");
        Recurse(0);
    });
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("Stack overflow detected - tsl_Script_deep"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Exception detected during headless"), std::string::npos) << r.out;
}

TEST(StackOverflow, WithoutBytecodeTheRunningCodeEntryIsNamed) {
    const ChildResult r = InChild([] {
        g_Headless = true;
        Runner_InstallHeadlessHandlers();
        static CCode code(-1, false);
        code.name = "tsl_Object_o_Step_0";
        g_RunningCode = {&code, nullptr};
        Recurse(0);
    });
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("Stack overflow detected - tsl_Object_o_Step_0"), std::string::npos) << r.out;
}

TEST(StackOverflow, WithAWindowTheBoxNamesTheCode) {
    const ChildResult r = InChild([] {
        g_Headless = false;
        Runner_InstallStackOverflowHandler();
        RunAsBytecode("tsl_Script_deep");
        Recurse(0);
    });
    EXPECT_EQ(r.exitCode, 1) << r.out;
    // Without a window the box's text reaches the console.
    EXPECT_NE(r.out.find("Stack overflow...\ntsl_Script_deep"), std::string::npos) << r.out;
}

TEST(StackOverflow, OtherFaultsKeepTheirOwnReports) {
    // Headless: the exception report, not the overflow.
    ChildResult r = InChild([] {
        g_Headless = true;
        Runner_InstallHeadlessHandlers();
        RunAsBytecode("tsl_Script_deep");
        ::raise(SIGSEGV);
    });
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("Exception detected during headless"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Stack overflow"), std::string::npos) << r.out;
    // With a window: the default action of the signal.
    r = InChild([] {
        g_Headless = false;
        Runner_InstallStackOverflowHandler();
        RunAsBytecode("tsl_Script_deep");
        ::raise(SIGSEGV);
    });
    EXPECT_EQ(r.exitCode, 128 + SIGSEGV) << r.out;
    EXPECT_EQ(r.out.find("Stack overflow"), std::string::npos) << r.out;
}

}  // namespace stack_overflow
