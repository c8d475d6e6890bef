// The process entry and the restart loop.
#include "engine/runner/RunnerMain.h"

#include <limits.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "engine/code/ErrorReport.h"
#include "engine/code/QuitSignal.h"
#include "engine/code/RunState.h"
#include "engine/code/VariableNames.h"
#include "engine/datafile/GameData.h"
#include "engine/datafile/Options.h"
#include "engine/font/Font.h"
#include "engine/object/GarbageCollector.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/runner/CollisionServices.h"
#include "engine/runner/CommandLine.h"
#include "engine/runner/EngineDefaults.h"
#include "engine/runner/GraphicsDevice.h"
#include "engine/runner/HeadlessHandlers.h"
#include "engine/runner/Restart.h"
#include "engine/runner/RunLoop.h"
#include "engine/runner/RunnerConsoles.h"
#include "engine/runner/RunnerServices.h"
#include "engine/runner/StartUp.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/system/RunnerFiles.h"
#include "engine/system/RunnerPaths.h"

namespace {

// There is no file dialog on this platform: a game that cannot be read stops
// here with its message box (printed where none can show) and exit code 1,
// before anything is set up. A restart into a missing game is left to the
// loader, which ends that game in order.
bool GameFileReadable(CodeLinkFillFn fill) {
    if (fill) {
        CodeLinkRecord record{};
        fill(&record);
        if (record.embeddedImage) return true;
    }
    if (g_LaunchedGame) return true;
    const char* path = Runner_DataFilePath();
    if (Runner_GamePathTooLong()) {
        char text[128];
        std::snprintf(text, sizeof text, "The game file path given with -game is too long: at most %d characters.",
                      kCommandLineTokenMax);
        RunnerHost_Window().ShowMessageBox(text);
        return false;
    }
    if (!path || !*path) {
        RunnerHost_Window().ShowMessageBox(
            "No game file was given: name one with -game FILE, or put data.win beside the runner.");
        return false;
    }
    struct stat st;
    FILE* f = (::stat(path, &st) == 0 && S_ISREG(st.st_mode)) ? std::fopen(path, "rb") : nullptr;
    if (!f) {
        char text[PATH_MAX + 192];
        std::snprintf(text, sizeof text, "%s\nUnable to find game!!: %s", kGameFileAdvice, path);
        RunnerHost_Window().ShowMessageBox(text);
        return false;
    }
    std::fclose(f);
    return true;
}

// The quit burst's length, where the setting ENGINE_QUIT_BURST_MS gives one
// (milliseconds, 0 for none); else the length in force stays.
void ApplyQuitBurstSetting() {
    const char* text = std::getenv("ENGINE_QUIT_BURST_MS");
    if (!text || !*text) return;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end && *end == 0 && *text != '-' && value <= 86400000ull)
        RunnerHost_SetQuitBurstMilliseconds(static_cast<unsigned>(value));
    else
        std::fprintf(stderr, "ENGINE_QUIT_BURST_MS: not a number of milliseconds from 0 to 86400000: %s\n", text);
}

// Frees what the process set up, and gives the exit code it leaves with:
// `code`, or 128 + the first quit signal where one came, also one taken as
// the run ends.
int EndProcess(int code) {
    g_QuitAskedProbe.store(nullptr, std::memory_order_relaxed);
    // A copy of the first quit signal may still come as the process leaves.
    const int signal = RunnerHost_KeepQuitSignalsToTheEnd();
    Runner_InstallServices(false);
    Runner_InstallCollisionServices(false);
    Runner_InstallFileSource(false);
    Runner_InstallGraphics(false);
    Option_ResetProcessDefaults();
    Error_ResetState();
    Restart_FreeAll();
    Runner_ResetSettings();
    GameData_FreeOptionsIni();  // a game of a later run in this process reads its own
    RunnerPaths_FreeAll();
    Variable_FreeNameTables();
    GC_DestroyFreePool();
    FreeType_Shutdown();  // made once for the run, by the first load
    EngineDefaults_Release();
    RunnerConsoles_Restore();
    Runner_RemoveHeadlessHandlers();
    return signal != 0 ? 128 + signal : code;
}

}  // namespace

void Runner_InstallProcessServices() {
    Thread_MarkMainThread();
    EngineDefaults_Init();
    RunnerConsoles_Apply();
    Runner_InstallServices(true);
    Runner_InstallCollisionServices(true);
    Runner_InstallFileSource(true);
    Runner_InstallGraphics(true);
}

int Runner_Main(int argc, char** argv, CodeLinkFillFn fill) {
    g_ExitCode = 0;
    Runner_InstallProcessServices();
    ApplyQuitBurstSetting();
    RunnerHost_CatchQuitSignals(true);
    // A picture the game's thread decodes gives up at a close or the game's end too.
    g_QuitAskedProbe.store(RunnerHost_QuitAsked, std::memory_order_relaxed);

    char* commandLine = nullptr;
    const char* badArgument = nullptr;
    if (!Runner_JoinArguments(argc, argv, &commandLine, &badArgument)) {
        std::fprintf(stderr, "An argument holds a double quote, which the runner's command line cannot carry: %s\n",
                     badArgument);
        return EndProcess(1);
    }
    Runner_SetCommandLine(commandLine);
    MM_FREE(commandLine);
    Runner_SetLinkFill(fill);

    bool unflattened = false;
    RestartRequested = 1;
    FirstPass = 1;
    while (RestartRequested) {
        RestartRequested = 0;
        Runner_FindDefaultDataFile();
        Runner_ParseCommandLine(Runner_CommandLine());
        RunnerConsoles_Apply();
        if (g_Headless)
            Runner_InstallHeadlessHandlers();
        else
            Runner_InstallStackOverflowHandler();
        Runner_ApplyDisplayPlatform(g_Headless);
        Runner_MakeDataFilePathFull();
        if (!GameFileReadable(fill)) {
            g_ExitCode = 1;
            break;
        }
        if (!unflattened && Runner_DataFilePath()) {
            Runner_UnflattenFiles(GetGameDirectory());
            unflattened = true;
        }

        if (!Runner_EarlyInit()) return EndProcess(0);
        Runner_StartUp();
        IRunnerWindow& window = RunnerHost_Window();
        window.Focus();
        while (RunState == 1) {
            RunnerHost_Input().SavePrevious();
            TimingWait();
            ProcessMessages();
        }
        Runner_EndGame();
        Runner_FinishRun();
        window.PostQuit();
        Runner_Shutdown();
        Runner_RestartCheck();
        // A process told to quit starts no other game.
        if (RunnerHost_QuitSignal() != 0) RestartRequested = 0;
        Common_Shutdown();
        FirstPass = 0;
    }
    return EndProcess(g_ExitCode);
}
