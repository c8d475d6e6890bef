// Shared by tests that write into the save area: a fresh temporary folder
// whose "save" folder the runner services give as the save area, with the
// debug console captured while the test runs.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/code/Console.h"
#include "engine/variable/VariableServices.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/io/FileTestSupport.h"

namespace savetest {

class SaveAreaTest : public ::testing::Test {
protected:
    // `stem` names the temporary folder, so one left behind shows its test.
    explicit SaveAreaTest(const std::string& stem) : folder_(stem) {}

    void SetUp() override {
        ASSERT_TRUE(folder_.Made());
        dir_ = folder_.Path();
        area_ = dir_ + "/save";
        prefix_ = area_ + "/";
        runner_.savePrefix = prefix_.c_str();
        previousRunner_ = VariableServices_SetRunner(&runner_);
        previousDebug_ = Console_SetDebug(&debug_);
        installed_ = true;
    }
    void TearDown() override {
        if (installed_) {
            Console_SetDebug(previousDebug_);
            VariableServices_SetRunner(previousRunner_);
            installed_ = false;
        }
        EXPECT_TRUE(folder_.Remove()) << dir_;
    }

    std::string dir_;     // the temporary folder
    std::string area_;    // the save area inside it, not made yet
    std::string prefix_;  // the save area with its closing slash
    VariableRunnerServices runner_;
    consoletest::CaptureConsole debug_;

private:
    filetest::TempFolder folder_;
    VariableRunnerServices* previousRunner_ = nullptr;
    tagIConsole* previousDebug_ = nullptr;
    bool installed_ = false;
};

}  // namespace savetest
