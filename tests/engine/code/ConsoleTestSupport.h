// Shared by tests that read what the engine printed: a console that keeps
// every formatted line in one string; and a fixture for tests of code that
// raises errors, which records fatal errors instead of ending the process.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/platform/Fatal.h"

namespace consoletest {

class CaptureConsole final : public tagIConsole {
public:
    bool Query(int, int) override { return true; }
    void OutputV(const char* fmt, va_list args) override {
        char line[4096];
        std::vsnprintf(line, sizeof line, fmt, args);
        text += line;
    }
    std::string text;
};

// The fatal handler is a plain function, so what it records lives here.
inline std::vector<std::string> g_fatalErrors;
inline void RecordFatal(const char* text) { g_fatalErrors.emplace_back(text); }

// Fatal errors go to fatalErrors, the normal console is silent and the run is
// headless (no dialogs); the error state and any pending room change are
// cleared after each test.
class QuietErrorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fatalErrors.clear();
        m_oldFatal = Fatal_SetHandler(RecordFatal);
        m_oldOutput = Console_SetOutput(&m_quiet);
        Error_ResetState();
        g_Headless = true;
    }
    void TearDown() override {
        Console_SetOutput(m_oldOutput);
        Fatal_SetHandler(m_oldFatal);
        Error_ResetState();
        PendingRoom = kPendingRoomNone;
        g_Headless = false;
    }

    std::vector<std::string>& fatalErrors = g_fatalErrors;

private:
    FatalHandler m_oldFatal = nullptr;
    tagIConsole* m_oldOutput = nullptr;
    DummyConsole m_quiet;
};

}  // namespace consoletest
