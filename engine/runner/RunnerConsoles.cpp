// The runner's consoles.
#include "engine/runner/RunnerConsoles.h"

#include "engine/code/Console.h"
#include "engine/platform/Fatal.h"
#include "engine/runner/CommandLine.h"

namespace {

// Each console is a function-local static, built on its first use, so the pointers given to the
// engine stay good after Apply returns.
TConsole& NormalConsole() {
    static TConsole console(false);
    return console;
}
TConsole& PrintingDebugConsole() {
    static TConsole console(true);
    return console;
}
DummyConsole& SilentDebugConsole() {
    static DummyConsole console;
    return console;
}

// The text goes in as an argument, so a percent sign in it is printed and not read as a format.
void ToDebugConsole(const char* text) { Console_Debug()->Output("%s", text); }

}  // namespace

void RunnerConsoles_Apply() {
    const RunnerSettings& s = Runner_Settings();
    NormalConsole().SetFile(s.outputFile);
    Console_SetOutput(&NormalConsole());
    if (s.debugOutputFile) {
        PrintingDebugConsole().SetFile(s.debugOutputFile);
        Console_SetDebug(&PrintingDebugConsole());
    } else {
        // Runner_Main applies the settings again on each restart pass, so a debug file from an
        // earlier pass must be dropped here.
        PrintingDebugConsole().SetFile(nullptr);
        Console_SetDebug(&SilentDebugConsole());
    }
    DebugOutput_SetHook(ToDebugConsole);
}

void RunnerConsoles_Restore() {
    // The hook goes first, so low-level output stops coming through ToDebugConsole before the
    // consoles change.
    DebugOutput_SetHook(nullptr);
    Console_SetDebug(nullptr);
    Console_SetOutput(nullptr);
    NormalConsole().SetFile(nullptr);
    PrintingDebugConsole().SetFile(nullptr);
}
