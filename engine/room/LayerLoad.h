// How a room gets its layers: read from the layer list of its entry in the
// loaded game data (Room_LoadLayers), copied from the room it is made from
// when it starts (Room_CopyLayers), or read back from a saved game
// (Room_ReadLayer).
//
// Layer list in the game data (little-endian words, offsets from the start of
// the file): a count, then that many offsets of layer records. A layer record:
// name offset (0 none), id, type (1 background, 2 instances, 3 assets, 4
// tiles), depth, x, y, hspeed, vspeed (floats), visible; then at +36 the
// payload of its type:
//   1: visible, foreground, sprite, htiled, vtiled, stretch, blend word, image
//      index (float), image speed (float), speed type;
//   2: a count and that many instance ids;
//   3: the offsets of a tile list and a sprite list (0: none), each a count
//      and record offsets: tiles of 48 bytes (x, y, sprite, left, top, width,
//      height, two unread words, xscale, yscale, blend word), sprites of 44
//      bytes (name offset, sprite, x, y, xscale, yscale, blend word, image
//      speed, speed type, image index, angle);
//   4: tile set, width, height, then width x height cell words row by row.
// A blend word holds the colour in its low 24 bits and the alpha in the top byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/object/RoomInstances.h"

class InstanceSaveBuffer;
struct RoomLayer;
struct BackgroundElementData;

// Reads the layer list at file offset `list` of the loaded game data image
// into the room (nothing for a null room or list 0). Names and tilemap cells
// are used where they lie in the image, which must outlive the room's layers;
// cells that do not lie on a 4-byte boundary are copied. Every count, offset
// and size is checked against the image: on a fault the layers read so far are
// cleared, `error` names the fault and the result is false.
bool Room_LoadLayers(Room* room, uint8_t* image, size_t imageSize, uint32_t list, char* error, size_t errorSize);

// Replaces the room's layers by copies of the source room's, in its list
// order; the copies repeat the source's layer and element ids. Nothing when
// either room is null or they are the same room.
void Room_CopyLayers(Room* room, const Room* source);

// Reads one saved layer with its background, tilemap, sprite and tile
// elements into the room; the elements get new ids and are built at once
// when the room is the current one. False when the buffer ends early or holds
// a count or size it cannot hold; what was read stays in the room.
bool Room_ReadLayer(Room* room, InstanceSaveBuffer& buffer, bool isCurrentRoom);

// Writes the layer in the form Room_ReadLayer reads: its head, then its
// background, tilemap, sprite and tile elements, each group a count and the
// records in the layer's element order. Instance, old-style tile layer and
// particle-system elements are not written.
void Room_WriteLayer(const RoomLayer* layer, InstanceSaveBuffer& buffer);

// Reads one saved background element record into `data`.
bool BackgroundElementData_Read(BackgroundElementData* data, InstanceSaveBuffer& buffer);

// Frees the element names read from saved games (they live for the run so
// that elements can point at them as they point at names in the game data).
void LayerLoad_FreeSavedNames();
