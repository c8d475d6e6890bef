// Shared by tests that read what the engine printed: a console that keeps
// every formatted line in one string.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/code/Console.h"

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

}  // namespace consoletest
