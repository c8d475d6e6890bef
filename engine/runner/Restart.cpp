// The restart check and the pending game change.
#include "engine/runner/Restart.h"

#include <cstdio>
#include <cstring>

#include "engine/code/Console.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/CommandLine.h"
#include "engine/system/RunnerPaths.h"

namespace {

// Turns a pending game change or a return target into the command line of the runner's next pass.
// Runner_SetPendingGameChange stores copies of the strings in g_change, and Runner_RestartCheck
// later quotes them into a new line, sets the restart flags and empties the record. A pending
// change is tried before the return target, so one call sets up at most one restart. The strings
// kept here are heap copies that are replaced or freed through ReplaceText.
struct PendingGameChange {
    char* gameFile = nullptr;
    char* returnTarget = nullptr;
    char* saveFolder = nullptr;
    bool exists = false;
};

PendingGameChange g_change;
char* g_launchSaveFolder = nullptr;
char* g_commandLine = nullptr;

// Frees the old string before copying the new one, so text must not point into the string the slot
// already holds. Null empties the slot, and emptying it twice does no harm.
void ReplaceText(char** slot, const char* text) {
    if (*slot) MM_FREE(*slot);
    *slot = text ? String_Duplicate(text) : nullptr;
}

// A path goes between double quotes on the new command line; one holding a
// quote would end the quoting early and let the rest read as options.
bool Quotable(const char* path) {
    // A null path is refused like one with a quote, and the message then shows an empty path.
    if (path && !std::strchr(path, '"')) return true;
    Console_Output()->Output("Refusing to restart with a path that holds a double quote: %s\n", path ? path : "");
    return false;
}

bool Build(char* out, const char* fmt, const char* a, const char* b) {
    const int n = b ? std::snprintf(out, kRestartCommandLineSize, fmt, a, b) : std::snprintf(out, kRestartCommandLineSize, fmt, a);
    // snprintf returns the full length without the terminator: 4095 still fits, while 4096 would
    // lose its last character, so a cut-off path is never used.
    if (n < 0 || n >= kRestartCommandLineSize) {
        Console_Output()->Output("Refusing to restart with a command line longer than %d characters\n",
                                 kRestartCommandLineSize - 1);
        return false;
    }
    return true;
}

}  // namespace

void Runner_SetPendingGameChange(const char* gameFile, const char* returnTarget, const char* saveFolder) {
    ReplaceText(&g_change.gameFile, gameFile);
    ReplaceText(&g_change.returnTarget, returnTarget);
    ReplaceText(&g_change.saveFolder, saveFolder);
    // Only the game file decides whether a change is pending; a null one leaves nothing to run
    // even if the other two are set.
    g_change.exists = gameFile != nullptr;
}

bool Runner_PendingGameChangeExists() { return g_change.exists; }

void Runner_ClearPendingGameChange() {
    ReplaceText(&g_change.gameFile, nullptr);
    ReplaceText(&g_change.returnTarget, nullptr);
    ReplaceText(&g_change.saveFolder, nullptr);
    g_change.exists = false;
}

const char* Runner_LaunchSaveFolder() { return g_launchSaveFolder ? g_launchSaveFolder : ""; }

const char* Runner_CommandLine() { return g_commandLine ? g_commandLine : ""; }
void Runner_SetCommandLine(const char* commandLine) { ReplaceText(&g_commandLine, commandLine); }

bool Runner_RestartCheck() {
    char line[kRestartCommandLineSize];
    if (g_change.exists) {
        const bool hasTarget = g_change.returnTarget != nullptr;
        const bool ok = Quotable(g_change.gameFile) && (!hasTarget || Quotable(g_change.returnTarget)) &&
                        (hasTarget ? Build(line, "-game \"%s\" -exit \"%s\"", g_change.gameFile, g_change.returnTarget)
                                   : Build(line, "-game \"%s\"", g_change.gameFile, nullptr));
        // A refused change is dropped, so the next check does not meet it again, and the return
        // target is not tried in this call.
        if (!ok) {
            Runner_ClearPendingGameChange();
            return false;
        }
        if (hasTarget) std::printf("%s\n", line);
        std::fflush(stdout);
        Runner_SetCommandLine(line);
        g_LaunchedGame = true;
        RestartRequested = 1;
        // Both uses of the save folder must come before the record is emptied below, which frees
        // that string.
        ReplaceText(&g_launchSaveFolder, g_change.saveFolder);
        Runner_SetSavePrePend(g_change.saveFolder);
        ReplaceText(&g_change.gameFile, nullptr);
        ReplaceText(&g_change.returnTarget, nullptr);
        ReplaceText(&g_change.saveFolder, nullptr);
        g_change.exists = false;
        return true;
    }
    RunnerSettings& s = Runner_Settings();
    if (s.exitTarget) {
        const bool ok = Quotable(s.exitTarget) && Build(line, "-game \"%s\"", s.exitTarget, nullptr);
        // The target is already copied into line, so it can go now; freeing it on refusal too
        // means it is tried once only.
        MM_FREE(s.exitTarget);
        s.exitTarget = nullptr;
        if (!ok) return false;
        Runner_SetCommandLine(line);
        g_LaunchedGame = false;
        LoadSave_SetParentAppWorkingDir(nullptr);  // the game returned to was launched by no other
        ReplaceText(&g_launchSaveFolder, nullptr);
        RestartRequested = 1;
        Runner_SetSavePrePend(nullptr);
        Runner_SetGameName(nullptr);
        return true;
    }
    return false;
}

void Restart_FreeAll() {
    Runner_ClearPendingGameChange();
    LoadSave_SetParentAppWorkingDir(nullptr);
    ReplaceText(&g_launchSaveFolder, nullptr);
    ReplaceText(&g_commandLine, nullptr);
}
