// Game start and end, room start, end and switch.
#include "engine/runner/Transitions.h"

#include <cstdio>
#include <cstdlib>

#include "engine/code/Console.h"
#include "engine/code/RunState.h"
#include "engine/function/RandomSeed.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/EventObjectLists.h"
#include "engine/room/Room.h"
#include "engine/room/RoomSwitch.h"
#include "engine/runner/CommonServices.h"
#include "engine/runner/Events.h"
#include "engine/runner/GameHeader.h"
#include "engine/runner/GameSpeed.h"
#include "engine/runner/Options.h"
#include "engine/runner/RoomTable.h"
#include "engine/runner/RunLoop.h"
#include "engine/runner/RunnerHost.h"
#include "engine/runner/StepPasses.h"
#include "engine/room/SpatialIndex.h"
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

}  // namespace

HeadlessExitHook Runner_SetHeadlessExitHook(HeadlessExitHook hook) {
    HeadlessExitHook old = g_headlessExit;
    g_headlessExit = hook ? hook : DefaultHeadlessExit;
    return old;
}

void Runner_StartGame() {
    Events_Install();
    SpatialIndex_Install();
    RoomTable_InstallDirectory();
    const GameHeader& header = GameHeader_Get();
    if (Version2Mode && header.hasGameSpeed) GameSpeed_Get().SetFPS(header.gameSpeed);
    Random_SetSeed(0);
    ObjectLists_Rebuild();
    GameState_ResetForStart();
    g_CursorSprite = -1;
    Runner_Common().frameCounter = 0;
    Game_ResetEnd();
    RunnerHost_Window().SetCursor(Option_Get().showCursor ? 0 : -1);

    RoomWorkingCopies_Free();
    RoomSwitch_FreeCarried();

    PendingRoom = Room_First();
    Runner_StartRoom(PendingRoom, true);
    if (PendingRoom >= 0) {
        // The first room asked for another one while it started.
        EventStream_Write("SwitchRoom to %s", Room_GetName(PendingRoom));
        Runner_EndRoom(false);
        Runner_StartRoom(PendingRoom, false);
    }
    MemoryManager::DumpTotal();
}

void Runner_StartRoom(int32_t roomIndex, bool firstStart) {
    if (firstStart) RunnerHost_Input().ClearState();
    RoomStartHooks hooks;
    hooks.afterCreationCode = AfterCreationCode;
    RoomSwitch_SetStartHooks(hooks);
    if (!Room_StartRoom(roomIndex, firstStart)) {
        // No such room: the loop runs frames without one.
        PendingRoom = kPendingRoomNone;
        CurrentRoom = nullptr;
        CurrentRoomIndex = -1;
    }
}

void Runner_EndRoom(bool gameEnding) {
    if (!CurrentRoom) return;
    Room_EndCurrent(gameEnding);
    RunnerHost_Input().ClearState();
}

void Runner_SwitchRoom(int32_t roomIndex) {
    EventStream_Write("SwitchRoom to %s", Room_GetName(roomIndex));
    Runner_EndRoom(false);
    Runner_StartRoom(roomIndex, false);
}

void Runner_EndGame() {
    Runner_EndRoom(true);
    RoomWorkingCopies_Free();
    CurrentRoom = nullptr;
    CurrentRoomIndex = -1;
    Runner_ClearDeferred();
    RunnerHost_Window().SetCursor(0);
    SpatialIndex_Reset();
}

void Runner_LoadQueuedGame() {
    PendingRoom = kPendingRoomNone;
    RunnerHost_Input().ClearState();
    // Saved games are read by the room code's loader, which is not built yet.
}

void Runner_FreeCarryList() { RoomSwitch_FreeCarried(); }
