// A room in a saved game: the room record written value by value (settings,
// backgrounds, views, legacy tiles, layers, active and deactivated
// instances) and read back into a room record of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/object/RoomInstances.h"

class InstanceSaveBuffer;

// Writes the room record.
void Room_Serialise(const Room* room, InstanceSaveBuffer& buffer);

// Reads a room record into `room`, a new room (Room_Create) that plays no
// part yet: its instances join no object list, id hash, spatial index or
// layer and its layer elements are not built, so a record that proves bad
// leaves the running game untouched. Tiles keep their saved ids and the tile
// id counter is left as it was. Every count is checked against the bytes
// left before anything is allocated for it. False with `error` naming the
// fault when the record is cut short or corrupt; what was read stays in the
// room for RoomSave_Discard.
bool Room_Deserialise(Room* room, InstanceSaveBuffer& buffer, char* error, size_t errorSize);

// Frees a room read by Room_Deserialise that never played: its instances go
// without events and the cameras its views name are left alone.
void RoomSave_Discard(Room* room);

// Puts a room read by Room_Deserialise into play as the current room: its
// active instances join their objects' lists and the spatial index, every
// instance enters the id hash, and its layers are built with their instances.
void RoomSave_Enter(Room* room);
