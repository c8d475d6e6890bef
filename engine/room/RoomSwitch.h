// Room switching and the game commands. Scripts never change rooms or end the
// game in the middle of a frame: the commands only set the pending room code
// (PendingRoom of engine/code/RunState.h), which the frame tests after each
// phase. The runner then carries out the change with the room end and room
// start here: the room working copies (one slot per room index), persistent
// rooms kept as they are, and persistent instances carried across.
#pragma once

#include <cstdint>

#include "engine/code/RunState.h"
#include "engine/object/RoomInstances.h"

// ---------------------------------------------------------------------------
// Commands

// While set (the remote debugger restarting the game) the game end does nothing.
inline bool GameEndBlocked = false;

// The text followed by the number in decimal, in one static buffer that the
// next call overwrites.
const char* Command_FormatError(const char* text, int32_t number);

// Pending room = room, transition kind 0; a room that names no room reports
// "Unexisting room number: N" (fatal) and leaves -400 pending.
void Command_GotoRoom(int32_t roomIndex);
// Command_GotoRoom with the current room.
void Command_RestartRoom();
// In the last room: "Moving to next room after the last room." (fatal), -400.
void Command_GotoNextRoom();
// In the first room: "Moving to previous room before the first room." (fatal), -400.
void Command_GotoPreviousRoom();
// Pending room = -200; in the layer model, for a game run for debugging,
// "Game restarted" goes to the remote debugger's output.
void Command_RestartGame();
// Where the remote debugger takes its output lines (level, text); null: nowhere.
using DebuggerOutputHook = void (*)(int32_t level, const char* text);
void Command_SetDebuggerOutput(DebuggerOutputHook hook);
// Sends a line to the remote debugger's output; nothing without one.
void Command_DebuggerOutput(int32_t level, const char* text);
// The first byte of the data file's header chunk is 0 for a game run for
// debugging (the runner sets it at load).
inline uint8_t HeaderDebugByte = 1;

// Unpacks every entry of the zip archive into the folder `targetFolder` of
// the save area (a folder given with the save area's own path is taken as
// is). Slot i of `names` (maxNames slots of slotSize bytes each) receives
// "<targetFolder>/<entry name>" of entry i, cut to slotSize - 1 characters,
// also for the entries that are skipped: empty ones, names that are absolute
// or step to a parent folder, and symbolic links. Nothing is written outside
// the target folder or through a symbolic link; an entry that cannot be
// written is reported on the debug console and the others go on. Entries are
// streamed in blocks (their declared size is never allocated); one whose data
// ends short of its declared size prints "read underflow detected" on the
// standard output and is not written. Returns the archive's number of
// entries, 0 when it cannot be opened.
int64_t Command_Unzip(const char* archivePath, const char* targetFolder, int32_t maxNames, char* names,
                      int32_t slotSize);

// ---------------------------------------------------------------------------
// Room working copies: the playing copies of the rooms, one slot per room
// index. A persistent room keeps its slot when it is left.

Room* RoomWorkingCopies_Get(int32_t roomIndex);
int32_t RoomWorkingCopies_Count();
// Destroys every working copy and empties the table (game end, restart).
// The current room pointer is cleared when it was one of them.
void RoomWorkingCopies_Free();
// A loaded game's table: the old slots' rooms are destroyed as the game end
// does, then `table` (a memory-manager block of `count` slots, null for an
// empty slot) becomes the table with its rooms; the current room pointer is
// cleared. Nothing is allocated, so nothing can fail half-way.
void RoomWorkingCopies_Replace(Room** table, int32_t count);

// ---------------------------------------------------------------------------
// The room change, as the runner's room switch calls it

// Ends the current room: Room End (and with gameEnding the persistent Clean Up
// and Game End) on all instances, the live persistent instances carried over,
// then the working copy destroyed (or, for a persistent room, its instances
// taken out of the object lists, the id hash and the spatial index). The
// pending room code is kept.
void Room_EndCurrent(bool gameEnding);
// Starts room `roomIndex`: the kept working copy made current again, or a new
// one made from the room table's record with its template's instances; the
// carried-over instances put back; for a new copy the placed instances'
// Pre-Create, pre-create code, Create and creation code; with firstRoom the
// Game Start event; the room's creation code; Room Start. False (nothing
// done) when the index names no room.
bool Room_StartRoom(int32_t roomIndex, bool firstRoom);
// Room_EndCurrent, then Room_StartRoom of the pending room.
void Room_SwitchToPending();

// What the room start asks of the runner: the instance that room creation
// code runs with (null: a temporary empty instance, deleted afterwards), and
// what happens right after a room's creation code ran (a headless run ends
// there). Null members are skipped.
struct RoomStartHooks {
    CInstance* (*creationCodeSelf)() = nullptr;
    void (*afterCreationCode)() = nullptr;
};
void RoomSwitch_SetStartHooks(const RoomStartHooks& hooks);

// The instances carried over between a room end and the next room start.
int32_t RoomSwitch_CarriedCount();
// Deletes the carried-over instances that no room took (game end).
void RoomSwitch_FreeCarried();
