// The runner's services for the error report and the built-in variables:
// code and variable stand below the runner's state, rooms, time lines and
// message boxes they report on, so those reach them from here.
#include "engine/runner/RunnerServices.h"

#include <cstring>

#include "engine/builtins/GameSave.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/Console.h"
#include "engine/code/Constants.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/OutOfMemory.h"
#include "engine/code/RunState.h"
#include "engine/datafile/GameHeader.h"
#include "engine/datafile/LoaderUtilities.h"
#include "engine/debugger/Debugger.h"
#include "engine/graphics/Shader.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/TimelineTable.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Timing.h"
#include "engine/room/RoomTable.h"
#include "engine/runner/AudioFrame.h"
#include "engine/runner/CommandLine.h"
#include "engine/runner/Events.h"
#include "engine/runner/ImageDownloadServices.h"
#include "engine/runner/InputServices.h"
#include "engine/runner/LookupServices.h"
#include "engine/runner/MainWindow.h"
#include "engine/runner/Profiler.h"
#include "engine/runner/Restart.h"
#include "engine/runner/RunLoop.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/GameSpeed.h"
#include "engine/runstate/RunnerCalls.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/system/OSQueries.h"
#include "engine/system/RunnerPaths.h"
#include "engine/variable/VariableServices.h"

namespace {

class RunnerErrorServices final : public ErrorReportServices {
public:
    const char* ObjectName(int32_t objectIndex) override { return Object_GetName(objectIndex); }
    const char* RoomName() override { return Room_GetName(Runner_CurrentRoomIndex()); }
    const char* TimeLineName(int32_t timeLineIndex) override { return TimeLine_GetName(timeLineIndex); }
    const char* ShaderName() override { return Shader_ReportName(); }
    bool ShaderFragmentStage() override { return Shader_ReportPixelStage(); }
    // Compiled code carries no line information: the entry is named alone.
    bool RunningCode(RunningCodeInfo& info) override {
        const CCode* code = g_RunningCode.code;
        if (!code) return false;
        info = RunningCodeInfo{code->name ? code->name : "", false, 0, nullptr};
        return true;
    }
    void ClearInputState() override { RunnerHost_Input().ClearState(); }
    void PostQuit() override { RunnerHost_Window().PostQuit(); }
    void ProcessMessages() override { ::ProcessMessages(); }
    void EndLaunchedGame() override { Game_EndWithExitCode(0, nullptr); }
    bool DebuggerAttached() override { return Debugger_IsActive(); }
    // The tool shows the error: the game waits in the paused loop, the text
    // kept for the tool's next instance reply.
    void DebuggerShowError(const char* text) override {
        DebuggerState& state = Debugger_State();
        if (state.pendingMessage) MM_FREE(state.pendingMessage);
        state.pendingMessage = CopyText(text);
        Debugger_Update();
        if (state.pendingMessage) MM_FREE(state.pendingMessage);
        state.pendingMessage = nullptr;
    }
    void BreakIntoDebugger() override {
        if (Debugger_IsActive()) Debugger_Update();
    }

private:
    static char* CopyText(const char* text) {
        if (!text) text = "";
        const size_t length = std::strlen(text) + 1;
        auto* copy = static_cast<char*>(MM_ALLOC(length, false));
        if (copy) std::memcpy(copy, text, length);
        return copy;
    }
};

class RunnerVariableServices final : public VariableRunnerServices {
public:
    double GetFPS() override { return GameSpeed_Get().GetFPS(); }
    void SetFPS(double framesPerSecond) override { GameSpeed_Get().SetFPS(framesPerSecond); }
    int32_t FramesLastSecond() override { return Runner_Pacer().fps; }
    // The last frame's own time (its "Total" marker), without the pacer's
    // wait for the next one.
    float FpsReal() override {
        const uint64_t frameTime = DebugOverlay_Stats().frameTime;
        return frameTime ? 1000000.0f / static_cast<float>(frameTime) : 0.0f;
    }
    int64_t DeltaTime() override { return static_cast<int64_t>(Runner_Pacer().deltaTime); }
    bool CurrentTm(std::tm& out) override {
        out = Date_CurrentTm();
        return true;
    }
    // A game built for debugging clears bit 0 of the header's debug byte.
    bool DebugMode() override { return (GameHeader_Get().debugByte & 1u) == 0; }
    int32_t GameId() override { return static_cast<int32_t>(GameHeader_Get().gameId); }
    const char* DisplayName() override {
        const char* name = GameHeader_Get().displayName;
        return name ? name : kDefaultDisplayName;
    }
    const char* ProjectName() override {
        const char* name = GameHeader_Get().projectName;
        return name ? name : "";
    }
    const char* SavePrefix() override { return GetSavePrePend(); }
    void PerformOnAll(int32_t type, int32_t subtype) override { Event_PerformOnAll(type, subtype); }
};

// os_device, os_version and the browser size from the platform layer.
class RunnerPlatformVariables final : public VariablePlatformServices {
public:
    double OsDevice() override { return OS_GetDevice(); }
    double OsVersion() override {
        // The kernel does not change while the game runs.
        if (version_ < 0.0) version_ = OS_GetVersion();
        return version_;
    }
    double BrowserWidth() override { return OS_GetWindowWidth(); }
    double BrowserHeight() override { return OS_GetWindowHeight(); }

private:
    double version_ = -1.0;
};

class RunnerRoomServices final : public VariableRoomServices {
public:
    // Command_GotoRoom: the switch happens when the frame ends.
    void GotoRoom(int32_t index) override {
        if (Room_IsValid(index)) {
            PendingRoom = index;
            return;
        }
        Console_Output()->Output("Unexisting room number: %d\n", index);
        PendingRoom = kPendingRoomCloseRunner;
    }
    int32_t FirstRoom() override { return Room_First(); }
    int32_t LastRoom() override { return Room_Last(); }
};

// The registries' and the allocation failure's message boxes are the window's.
void RegistryMessageBox(const char* text) { RunnerHost_Window().ShowMessageBox(text); }
void OutOfMemoryBox(const char* text, const char* caption) { RunnerHost_Window().ShowMessageBox(text, caption); }

// The calls of the built-ins and the remote debugger that reach the run
// loop, the restart, the window, the legacy sounds and the profiler.
class RunnerModuleCalls final : public RunnerCalls {
public:
    void EndGame(int argc, ScriptValue** args) override { Game_EndWithExitCode(argc, args); }
    void SetPendingGameChange(const char* gameFile, const char* returnTarget, const char* saveFolder) override {
        Runner_SetPendingGameChange(gameFile, returnTarget, saveFolder);
    }
    bool WindowHasFocus() override { return Window_HasFocus(); }
    void StopAllLegacySounds() override { Wave_StopAll(); }
    void SetProfilerActive(bool on) override { Profiler::SetActive(on); }
    void SetProfilerSuspended(bool suspended) override { Profiler::SetSuspended(suspended); }
    void WriteProfile(ProfilerBlockWriter& writer) override { Profiler::WriteToBuffer(writer); }
};

RunnerErrorServices g_errors;
RunnerModuleCalls g_calls;
RunnerVariableServices g_variables;
RunnerPlatformVariables g_platform;
RunnerRoomServices g_rooms;

// The last milliseconds of every sleep keep the window answering.
void PumpWhileSleeping() { ProcessMessages(); }

}  // namespace

void Runner_InstallCalls(bool on) { Runner_SetCalls(on ? &g_calls : nullptr); }

void Runner_InstallServices(bool on) {
    ErrorReport_SetServices(on ? &g_errors : nullptr);
    VariableServices_SetRunner(on ? &g_variables : nullptr);
    VariableServices_SetPlatform(on ? &g_platform : nullptr);
    VariableServices_SetRooms(on ? &g_rooms : nullptr);
    Runner_InstallCalls(on);
    Registry_SetMessageBoxHook(on ? RegistryMessageBox : nullptr);
    OutOfMemory_SetBoxHook(on ? OutOfMemoryBox : nullptr);
    Runner_InstallLookups(on);
    Timing_SetMessagePump(on ? PumpWhileSleeping : nullptr);
    SaveGame_Install(on);
    Runner_InstallInput(on);
    Runner_InstallImageDownloads(on);
}
