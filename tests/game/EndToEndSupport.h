// Shared by the end-to-end tests of the runner program: a scratch folder per
// test, reading files back, and checking that lines appear in order.
#pragma once

#include <gtest/gtest.h>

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

// The demo's runner program of the build the test program belongs to: the
// build folder's tools/demo/demo_runner, two levels above tests/game.
inline const std::string& RunnerProgram() {
    static const std::string path = [] {
        char self[PATH_MAX];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        std::string exe = n > 0 ? std::string(self, size_t(n)) : std::string();
        for (int up = 0; up < 3 && !exe.empty(); ++up) exe.erase(exe.rfind('/'));
        return exe + "/tools/demo/demo_runner";
    }();
    return path;
}
#define RUNNER_PATH (::e2e::RunnerProgram().c_str())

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
