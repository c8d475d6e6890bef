// Game start and end, room start, end and switch.
#include "engine/runner/Transitions.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/code/Console.h"
#include "engine/code/RunState.h"
#include "engine/datafile/GameHeader.h"
#include "engine/datafile/Options.h"
#include "engine/font/Text.h"
#include "engine/function/RandomSeed.h"
#include "engine/graphics/DrawState.h"
#include "engine/input/VirtualKeys.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/RoomInstances.h"
#include "engine/particle/ParticleEffects.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/EventObjectLists.h"
#include "engine/room/Room.h"
#include "engine/room/RoomSwitch.h"
#include "engine/room/RoomTable.h"
#include "engine/room/SpatialIndex.h"
#include "engine/runner/Events.h"
#include "engine/runner/RunLoop.h"
#include "engine/runner/RunnerCode.h"
#include "engine/runner/StepPasses.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/GameSpeed.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/sound/AudioMain.h"
#include "engine/system/Extensions.h"
#include "engine/system/WindowState.h"
#include "engine/variable/GameStateVariables.h"

namespace {

[[noreturn]] void DefaultHeadlessExit(int exitCode) {
    std::fflush(nullptr);
    // The process leaves mid-game: no exit handlers walk the live game state.
    _Exit(exitCode);
}
HeadlessExitHook g_headlessExit = DefaultHeadlessExit;

void AfterCreationCode() {
    if (g_Headless) g_headlessExit(g_ExitCode);
}

// The notes of a room change: the remote debugger's line (files with
// layers only) and the event stream's.
void NoteRoomSwitch(int32_t from, int32_t to) {
    if (Version2Mode && Runner_TransitionHooks().debuggerOutput) {
        char line[512];
        std::snprintf(line, sizeof line, "Room switch from %s to %s", Room_GetName(from), Room_GetName(to));
        Runner_TransitionHooks().debuggerOutput(line);
    }
    EventStream_Write("SwitchRoom to %s", Room_GetName(to));
}

}  // namespace

HeadlessExitHook Runner_SetHeadlessExitHook(HeadlessExitHook hook) {
    return std::exchange(g_headlessExit, hook ? hook : DefaultHeadlessExit);
}

void Runner_StartGame() {
    Events_Install();
    SpatialIndex_Install();
    const GameHeader& header = GameHeader_Get();
    if (Version2Mode && header.hasGameSpeed) GameSpeed_Get().SetFPS(header.gameSpeed);
    Random_SetSeed(0);
    ObjectLists_Rebuild();
    GameState_ResetForStart();
    g_CursorSprite = -1;
    Runner_Common().frameCounter = 0;
    Window_ResetState();
    Text_ResetState();
    // The options' draw colour is the game's first, also after a restart.
    if (Option_Get().drawColourSet) Draw_SetColour(Option_Get().drawColour);

    RoomWorkingCopies_Free();
    RoomSwitch_FreeCarried();

    // A package whose start function fails stops the run before any room.
    if (!Extension_RunInitFunctions()) return;
    // Texture filtering as the game's settings start it, whatever the last game left.
    IRunnerGraphics& graphics = RunnerHost_Graphics();
    graphics.SetInterpolation(graphics.StartInterpolation());
    PendingRoom = Room_First();
    Runner_StartRoom(PendingRoom, true);
    if (PendingRoom >= 0) {
        // The first room asked for another one while it started.
        NoteRoomSwitch(CurrentRoomIndex, PendingRoom);
        Runner_EndRoom(false);
        Runner_StartRoom(PendingRoom, false);
    }
    MemoryManager::DumpTotal();
}

void Runner_StartRoom(int32_t roomIndex, bool firstStart) {
    if (firstStart) RunnerHost_Input().ClearState();
    // A room change takes the last room's virtual keys away (options.ini's stay for the first room).
    if (!firstStart) VirtualKey_ClearAll();
    // The effect built-ins' systems live on; their particles stay in the last room.
    Effect_Clear();
    RoomStartHooks hooks;
    hooks.creationCodeSelf = Runner_RoomCreationCodeSelf;
    hooks.afterCreationCode = AfterCreationCode;
    RoomSwitch_SetStartHooks(hooks);
    if (!Room_StartRoom(roomIndex, firstStart)) {
        // No such room: the loop runs frames without one.
        PendingRoom = kPendingRoomNone;
        CurrentRoom = nullptr;
        CurrentRoomIndex = -1;
    }
}

// Keys and buttons held stay held across a room change: the input is
// cleared only at a first start, a load and a dialog.
void Runner_EndRoom(bool gameEnding) {
    if (!CurrentRoom) return;
    Room_EndCurrent(gameEnding);
}

void Runner_SwitchRoom(int32_t roomIndex) {
    NoteRoomSwitch(CurrentRoomIndex, roomIndex);
    Runner_EndRoom(false);
    Runner_StartRoom(roomIndex, false);
}

void Runner_EndGame() {
    Runner_EndRoom(true);
    RoomWorkingCopies_Free();
    CurrentRoom = nullptr;
    CurrentRoomIndex = -1;
    Runner_ClearDeferred();
    // A package whose end function fails leaves the cursor, the sounds and
    // the drawing state as they are.
    if (!Extension_RunFinalFunctions()) return;
    // The default cursor as every cursor is set: none shows while the game
    // had it hidden (action_set_cursor), nor without the show-cursor option.
    Window_SetCursor(0);
    Audio_StopAll(true);  // no voice outlives the game
    Window_ResetColours();
    RunnerHost_Graphics().ResetStates();
    SpatialIndex_Reset();
    GC_MarkFromRoots(nullptr);  // frees every object nothing reaches any more
}

void Runner_LoadQueuedGame() {
    PendingRoom = kPendingRoomNone;
    RunnerHost_Input().ClearState();
    if (auto load = Runner_TransitionHooks().loadQueuedGame) load();
}

void Runner_FreeCarryList() { RoomSwitch_FreeCarried(); }
