// The room table (room index to Room and name, filled by the data file's ROOM
// reader and extended at run time) and the room order that the header gives,
// which room_next, room_previous and the game start walk. The table's records
// are the rooms as the data file describes them; the rooms that play are
// working copies made from them (engine/room/RoomSwitch.h).
#pragma once

#include <cstdint>

#include "engine/room/Room.h"

// Empties the table and makes room for count rooms (the chunk's list); false
// when memory ran out.
bool RoomTable_Reset(int32_t count);
// Puts the room into slot index (owned by the table from now on) with a copy
// of the name, replacing whatever the slot held; the slot's own room only
// takes the name. False (the room destroyed) when memory ran out.
bool RoomTable_Put(int32_t index, Room* room, const char* name);
// Takes the room out of slot index without destroying it (null for an empty
// slot); the caller owns it again.
Room* RoomTable_Take(int32_t index);

// Start of every chunk pass (after Room_ClearAll): empties the room order.
void Room_ResetDefaults();
// The room order as the header gives it (a copy is kept).
void Room_SetOrder(const int32_t* rooms, uint32_t count);
uint32_t Room_OrderCount();
int32_t Room_OrderEntry(uint32_t i);  // -1 outside the order

Room* Room_Get(int32_t index);
bool Room_IsValid(int32_t index);
const char* Room_GetName(int32_t index);
int32_t Room_FindIndex(const char* name);  // lowest index with that exact name
int32_t Room_Count();
int32_t Room_CountUsed();
// First and last entries of the room order; -1 when it is empty.
int32_t Room_First();
int32_t Room_Last();
// The entry after (before) the room in the order; -1 at the end (start) or
// for a room not in the order.
int32_t Room_Next(int32_t room);
int32_t Room_Previous(int32_t room);
// Appends an empty room named "__newroom" with an owned blank template and
// returns its index.
int32_t Room_New();
bool Room_Delete(int32_t index);
// Appends "__newroom<index>", a copy of room `index` with a template of its
// own; -1 when the source is absent or memory ran out.
int32_t Room_Duplicate(int32_t index);
// Slot `destination` receives a new room copied from `source` (a template of
// its own). Both must be present; false otherwise.
bool Room_Assign(int32_t destination, int32_t source);
// Shut-down: no current room, the playing copies, rooms, names and the order.
void Room_ClearAll();
