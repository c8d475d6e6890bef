// Legacy room tiles: the flat tile array of rooms without layers, in insertion
// order, and the operations of the tile built-ins on it. A tile layer in this
// model is the set of tiles that share one depth; depths are compared exactly
// as 32-bit floats.
#pragma once

#include <cstdint>

#include "engine/room/Room.h"

// The last tile id handed out; a new tile takes the counter plus one. Set from
// the data file's header when the rooms are loaded; shared with the template
// tiles of Room_AddLegacyTile.
inline int32_t TileIdCounter = 10000000;
inline int32_t Tile_NextId() { return ++TileIdCounter; }

// Appends the tile with a new id (a full array grows to count + 10) and caches
// its index, which is returned; -1 when memory ran out.
int32_t Room_TileAdd(Room* room, const RoomTile& tile);
// Reallocates the array to n tiles (n = 0 frees it). False when memory ran out.
bool TileArray_SetLength(Room* room, int32_t n);
// The index of the tile with that id, or -1; a found index is cached.
int32_t TileArray_FindById(Room* room, int32_t id);
// Removes the tile at the index (nothing outside the array).
void Room_TileDelete(Room* room, int32_t index);
// Removes every tile of the depth, keeping the order of the rest.
void Room_TileLayerDelete(Room* room, float depth);
// Removes every tile of the depth that contains the point.
void Room_TileLayerDeleteAt(Room* room, float depth, float x, float y);
// Among the tiles of the depth containing the point, the one whose centre is
// nearest (the first of equal distances); -1 when none.
int32_t Room_TileLayerFind(Room* room, float depth, float x, float y);
void Room_TileLayerHide(Room* room, float depth);
void Room_TileLayerShow(Room* room, float depth);
void Room_TileLayerShift(Room* room, float depth, float dx, float dy);
void Room_TileLayerDepth(Room* room, float depth, float newDepth);
// Stable sort into non-increasing depth (deeper tiles first); nothing when
// already in that order.
void Room_SortTilesByDepth(Room* room);
// True when the point lies in the tile: left and top edges inside, right and
// bottom edges outside; negative scales extend to the left or up.
bool RoomTile_Contains(const RoomTile& tile, float x, float y);
