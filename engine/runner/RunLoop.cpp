// The run loop, the frame pacer and the frame.
#include "engine/runner/RunLoop.h"

#include <cmath>
#include <cstdio>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/Console.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/CodeLink.h"
#include "engine/datafile/GameHeader.h"
#include "engine/datafile/Options.h"
#include "engine/debugger/DebuggerHooks.h"
#include "engine/input/GamepadBuiltins.h"
#include "engine/input/InputEvents.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Timing.h"
#include "engine/room/CollisionEvents.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/room/Room.h"
#include "engine/room/RoomSwitch.h"
#include "engine/runner/AudioFrame.h"
#include "engine/runner/CommandLine.h"
#include "engine/runner/InputServices.h"
#include "engine/runner/NetworkHooks.h"
#include "engine/runner/ParticleRunnerServices.h"
#include "engine/runner/Profiler.h"
#include "engine/runner/Restart.h"
#include "engine/runner/RunnerCode.h"
#include "engine/runner/RunnerConsoles.h"
#include "engine/runner/StartUp.h"
#include "engine/runner/StepPasses.h"
#include "engine/runner/TimeLines.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/GameSpeed.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/steam/Steam.h"
#include "engine/system/AsyncEvents.h"
#include "engine/system/HttpClient.h"
#include "engine/system/PauseEvent.h"
#include "engine/system/ScriptCallbackQueue.h"

namespace {

FrameReport g_lastFrame;
bool g_gameEnding = false;  // the game-end code is running
bool g_gameEndRan = false;  // it ran for this game

PacerState& Pacer() { return Runner_PacerSettings(); }

// The room speed as the pacer uses it: 0 or less is stored back as 1; 60 without a room.
int32_t RoomRate() {
    Room* room = CurrentRoom;
    if (!room) return 60;
    if (room->speed <= 0) room->speed = 1;
    return room->speed;
}

// A game speed as a whole frame rate: scripts may set any double, so a rate
// beyond the 32-bit range is the largest one, and one that is no positive
// number (NaN included) is none.
int32_t RateOf(double fps) {
    if (!(fps > 0.0)) return 0;
    return fps >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(fps);
}

int32_t NextRate() { return Version2Mode ? RateOf(GameSpeed_Get().GetFPS()) : RoomRate(); }

// After a phase: deferred changes applied; true when a room change stops the frame.
bool ApplyAndStop() {
    Runner_ApplyDeferred();
    ++g_lastFrame.phasesRun;
    return PendingRoom != kPendingRoomNone;
}

}  // namespace

const FrameReport& Runner_LastFrame() { return g_lastFrame; }
int32_t Runner_CurrentRoomIndex() { return CurrentRoom ? CurrentRoomIndex : -1; }
Room* Runner_CurrentRoom() { return CurrentRoom; }

uint64_t Pacer_SleepTime(int32_t rate, int64_t elapsed) {
    if (rate <= 0) return 0;
    float t = 1000000.0f / static_cast<float>(rate) - static_cast<float>(elapsed);
    if (t < 0.0f) t = 0.0f;
    uint64_t sleep = static_cast<uint64_t>(t);
    if (sleep > 1000000) sleep = 1000000;
    return sleep;
}

bool Pacer_VBlankAdjust(float refreshRate, int32_t rate, bool hasTarget, bool vsync, uint64_t& sleep,
                        int32_t& syncInterval) {
    syncInterval = vsync ? 1 : 0;
    if (!hasTarget || rate <= 0) return false;
    const float r = refreshRate / static_cast<float>(rate);
    // The nearest integer; a tie goes to the lower one.
    const float n = std::ceil(r - 0.5f);
    if (std::fabs(r - n) < 0.1f && n < 5.0f) {
        sleep = 0;
        const int32_t blanks = static_cast<int32_t>(n);
        if (blanks > syncInterval) syncInterval = blanks;
        return true;
    }
    return false;
}

uint64_t Pacer_FrameStart(int64_t due, uint64_t now, uint64_t frameTime) {
    if (due < 0 || static_cast<uint64_t>(due) > now) return now;
    return now - static_cast<uint64_t>(due) < frameTime ? static_cast<uint64_t>(due) : now;
}

// ---------------------------------------------------------------------------
// Game start and the main loop

void Run_Start() {
    if (RunState == 0) {
        RunState = 1;
        Runner_StartGame();
    }
    RunState = 1;
    Runner_Common().debuggerPaused = false;
    Runner_EnterMainLoop();
    if (GameHeader_Get().present && GameHeader_Get().debugByte == 0) {
        const RunnerSettings& s = Runner_Settings();
        Profiler::Init(s.profileDumpFile, s.profileDumpInterval);
    }
}

void Runner_EnterMainLoop() {
    RunnerHost_Window().RunBegins();
    const uint64_t now = Timing_Time();
    Pacer().lastFrameStart = now;
    Pacer().fps = 0;
    Pacer().framesCounted = 0;
    Pacer().fpsWindowStart = now;
    ProcessMessages();
    DebugConsole_Output("**********************************.\n");
    DebugConsole_Output("Entering main loop.\n");
    DebugConsole_Output("**********************************.\n");
    Pacer().lastStepTime = Timing_Time();
}

// ---------------------------------------------------------------------------
// The pacer

int64_t TimingWait() {
    // The texts built-ins were given last frame are done with.
    ScratchArena_Reset();
    Profiler::BeginFrame();
    uint64_t now = Timing_Time();
    if (now < Pacer().lastFrameStart) Pacer().lastFrameStart = now;

    bool hasTarget = true;
    int32_t rate = 60;
    if (Version2Mode) {
        GameSpeed& speed = GameSpeed_Get();
        speed.Update();
        const double fps = speed.GetFPS();
        if (fps > 0.0) {
            rate = RateOf(fps);
        } else {
            hasTarget = false;
        }
    } else {
        rate = RoomRate();
    }
    Pacer().targetRate = rate;

    int64_t elapsed = static_cast<int64_t>(now - Pacer().lastFrameStart);
    if (Profiler::Active()) elapsed -= static_cast<int64_t>(Profiler::Overhead());
    Pacer().sleepTime = hasTarget ? Pacer_SleepTime(rate, elapsed) : 0;

    // Frames follow a schedule: the next one is due a frame time after the
    // last one was due, not after the wait for it ended, so the time a wait
    // overshoots does not add up over the frames.
    const uint64_t frameTime = hasTarget ? Pacer_SleepTime(rate, 0) : 0;
    const int64_t due = static_cast<int64_t>(now) - elapsed + static_cast<int64_t>(frameTime);
    bool onSchedule = hasTarget && Pacer().pacingEnabled;
    if (Pacer().pacingEnabled) {
        // The present's wait for vertical blanks paces those frames.
        if (Pacer().timingByVBlank && !Pacer().vsyncFallback &&
            Pacer_VBlankAdjust(Pacer().refreshRate, rate, hasTarget, Pacer().vsync, Pacer().sleepTime,
                               Pacer().syncInterval))
            onSchedule = false;
        TimingMarker_Begin(0xff804040u, "TimingWait");
        Profiler_PushIfActive(kProfilerGroupSection, kProfRoomSpeedSync);
        if (Pacer().sleepTime > 0) Timing_SleepMicroseconds(static_cast<int64_t>(Pacer().sleepTime));
        Profiler_PopIfActive();
        TimingMarker_End();
    }
    // The sound layers move on once per pass, also while the debugger holds the game.
    Audio_FrameUpdate();

    if (RunState == 0) {
        Profiler::EndFrame();
        return 60;
    }

    now = Timing_Time();
    Pacer().lastFrameStart = onSchedule ? Pacer_FrameStart(due, now, frameTime) : now;
    if (now < Pacer().fpsWindowStart) Pacer().fpsWindowStart = now;
    if (now / 1000000 > Pacer().fpsWindowStart / 1000000) {
        Pacer().fps = Pacer().framesCounted;
        Pacer().fpsWindowStart = now;
        Pacer().framesCounted = 0;
    }
    ++Pacer().framesCounted;

    if (!Runner_Common().debuggerPaused) {
        IRunnerGraphics& graphics = RunnerHost_Graphics();
        graphics.DisplayChangeStep();
        graphics.StartFrame();
        Profiler::BeginStep();
        Runner_FrameStep();
        Profiler::EndStep();
        RunnerHost_Input().EndFrame();
        graphics.EndFrame(PendingRoom < 0 && Runner_Common().automaticDrawing);
        if (Runner_PendingGameChangeExists()) PendingRoom = kPendingRoomCloseRunner;

        const int32_t pending = PendingRoom;
        if (pending == kPendingRoomEndGame || pending == kPendingRoomCloseRunner) {
            RunState = 0;
            Profiler::EndFrame();
            return 60;
        }
        if (pending == kPendingRoomRestartGame) {
            Runner_EndGame();
            // The restarted game learns of the connected gamepads again.
            const TransitionHooks& hooks = Runner_TransitionHooks();
            if (hooks.announceGamepads) hooks.announceGamepads();
            if (hooks.debuggerRecheck) hooks.debuggerRecheck();
            Runner_StartGame();
        } else if (pending == kPendingRoomLoadGame) {
            Runner_LoadQueuedGame();
        } else if (pending >= 0) {
            Runner_SwitchRoom(pending);
        } else if (pending != kPendingRoomNone) {
            // A code no one defines: nothing to act on.
            PendingRoom = kPendingRoomNone;
        }
    }
    Profiler::EndFrame();
    // The remote debugger is served on every pass that runs the game, also while it holds it.
    Debugger_Service();
    Debug_RearmAfterRestart();
    return NextRate();
}

// ---------------------------------------------------------------------------
// The frame

void Runner_FrameStep() {
    g_lastFrame = FrameReport{};
    const uint64_t now = Timing_Time();
    Pacer().deltaTime = now - Pacer().lastStepTime;
    Pacer().lastStepTime = now;

    TimingMarker_Begin(0xff808080u, "Garbage Collector");
    GC_FrameUpdate();
    TimingMarker_End();

    RunnerHost_Graphics().MarkStateDirty();
    if (BufferedLoadHook load = Runner_BufferedLoadHook()) load();

    TimingMarker_Begin(0xff00ff00u, "IO&Zarnic");
    RunnerHost_Input().Update();
    // The platform's frame work: every event of this frame, Begin Step on,
    // sees the same pause state.
    PauseEvent_Tick();
    TimingMarker_End();

    if (Option_Get().freezeWhenInactive && !RunnerHost_Window().IsActive()) return;

    TimingMarker_Begin(0xff0000ffu, "Update");
    const FrameNotes notes = Runner_StepPrevious();
    if (Version2Mode && CurrentRoom) Room_UpdateLayers(CurrentRoom);

    bool stopped = false;
    bool physicsRan = false;
    // Each phase, then the deferred changes; a pending room change ends the frame.
    do {
        Runner_StepEvents(kStepBegin);
        if ((stopped = ApplyAndStop())) break;
        // Network poll, then the platform callbacks.
        Network_Poll();
        Steam_Process();
        if ((stopped = ApplyAndStop())) break;
        if (notes.anyTimeLine) {
            Runner_TimeLineStep();
            if ((stopped = ApplyAndStop())) break;
        }
        Runner_AlarmEvents();
        if ((stopped = ApplyAndStop())) break;
        if (Runner_InputInstalled()) Events_Keyboard();
        if ((stopped = ApplyAndStop())) break;
        if (Joystick_EventsInstalled()) Joystick_Events();
        if ((stopped = ApplyAndStop())) break;
        if (Runner_InputInstalled()) Events_Mouse();
        if ((stopped = ApplyAndStop())) break;
        Runner_StepEvents(kStepNormal);
        if ((stopped = ApplyAndStop())) break;
        physicsRan = Runner_StepMotion(notes.anyPath);
        if ((stopped = ApplyAndStop())) break;
        Runner_BoundaryEvents();
        if ((stopped = ApplyAndStop())) break;
        HTTP_Tick();
        ScriptCallbackQueue_Run();
        Async_ProcessRequests();
        if ((stopped = ApplyAndStop())) break;
        if (!physicsRan && CurrentRoom) Collision_HandleEvents();
        if ((stopped = ApplyAndStop())) break;
        Runner_StepEvents(kStepEnd);
        if ((stopped = ApplyAndStop())) break;
        // After End Step's changes are applied: a frame that End Step ended
        // (another room, a restart, a load, the game's end) steps no particle.
        Runner_UpdateParticles();
    } while (false);
    TimingMarker_End();
    if (stopped) return;

    TimingMarker_Begin(0xff00ffffu, "Draw");
    if (CurrentRoom) Room_PurgeDestroyed(CurrentRoom);
    if (Runner_Common().automaticDrawing) {
        Runner_DrawFrame();
        Runner_ApplyDeferred();
        g_lastFrame.drew = true;
    }
    TimingMarker_End();

    TimingMarker_Begin(0xff008080u, "Scroll");
    if (CurrentRoom) Room_ScrollBackgrounds(CurrentRoom);
    Runner_ApplyDeferred();
    ++Runner_Common().frameCounter;
    TimingMarker_End();
}

// ---------------------------------------------------------------------------
// Game end

void Game_EndWithExitCode(int argc, ScriptValue** args) {
    if (argc >= 1 && args && args[0]) g_ExitCode = Arg_GetInt32(args[0], 0);
    if (!g_gameEnding) Command_EndGame();
}

void Command_EndGame() {
    if (GameEndBlocked) return;  // the remote debugger is restarting the game
    if (!g_gameEndRan) {
        g_gameEndRan = true;
        g_gameEnding = true;
        Runner_RunCodeList(CodeLink_GameEndList());
        g_gameEnding = false;
    }
    PendingRoom = kPendingRoomEndGame;
}

bool Game_Ending() { return g_gameEnding; }

void Game_ResetEnd() {
    g_gameEnding = false;
    g_gameEndRan = false;
}
