// Shared by the end-to-end tests of the runner program: a scratch folder per
// test, reading files back, checking that lines appear in order, and an X
// server of a test's own.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <cstring>
#include <vector>

extern char** environ;

namespace e2e {

// This process's environment without the display variables: the runner
// programs these tests start stay windowless (start-up, exit codes and
// consoles are what they check), even when the test run has a display for
// the GL tests.
inline char* const* WindowlessEnvironment() {
    static const std::vector<char*> env = [] {
        std::vector<char*> out;
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, "DISPLAY=", 8) == 0 || std::strncmp(*e, "WAYLAND_DISPLAY=", 16) == 0) continue;
            out.push_back(*e);
        }
        out.push_back(nullptr);
        return out;
    }();
    return env.data();
}

// A program of the build the test program belongs to, by its path in the
// build folder, which lies four levels above tests/engine/runner/startup.
inline std::string BuildProgram(const std::string& relative) {
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string exe = n > 0 ? std::string(self, size_t(n)) : std::string();
    for (int up = 0; up < 5 && !exe.empty(); ++up) exe.erase(exe.rfind('/'));
    return exe + "/" + relative;
}

// The demo's runner program of that build.
inline const std::string& RunnerProgram() {
    static const std::string path = BuildProgram("tools/demo/demo_runner");
    return path;
}
#define RUNNER_PATH (::e2e::RunnerProgram().c_str())

// Runs a program with these arguments (after its name), its output and error
// output both going to the file at outputPath; its exit code, or -1 when it
// could not be started or did not exit.
inline int RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& outputPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), WindowlessEnvironment());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Lines of the text in order, each found after the one before.
inline ::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = text.find(line, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "\"" << line << "\" missing (in order) from:\n" << text;
        at = found + line.size();
    }
    return ::testing::AssertionSuccess();
}

// A fixture with a fresh folder under /tmp, removed after the test.
// An X server of the test's own, which the test can take away.
class PrivateXServer {
public:
    ~PrivateXServer() { Kill(); }
    // False when there is no Xvfb to start, or it did not get ready.
    bool Start() {
        int ready[2];
        if (::pipe(ready) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>("Xvfb"), const_cast<char*>("-displayfd"), const_cast<char*>("3"),
                        const_cast<char*>("-screen"), const_cast<char*>("0"), const_cast<char*>("320x240x24"),
                        const_cast<char*>("-nolisten"), const_cast<char*>("tcp"), const_cast<char*>("-noreset"),
                        nullptr};
        const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ready[1]);
        if (spawned != 0) pid_ = 0;
        // The server writes its display number once it takes connections.
        char c = 0;
        while (pid_ > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n') display_ += c;
        ::close(ready[0]);
        return pid_ > 0 && !display_.empty();
    }
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

class ScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/runner_e2e_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        const std::string cmd = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string dir_;
};

}  // namespace e2e
