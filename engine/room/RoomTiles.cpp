// Legacy room tiles.
#include "engine/room/RoomTiles.h"

#include <cstring>

#include "engine/platform/MemoryManager.h"

namespace {

// Keeps the tiles for which `remove` is false, in order; an emptied array is freed.
template <typename Remove>
void RemoveTiles(Room* room, Remove remove) {
    // kept is the write position and never passes i, so survivors move down over slots already
    // examined. Removing the second of four tiles copies index 2 to 1 and 3 to 2.
    int32_t kept = 0;
    for (int32_t i = 0; i < room->tileCount; ++i) {
        if (remove(room->tiles[i])) continue;
        if (kept != i) room->tiles[kept] = room->tiles[i];
        ++kept;
    }
    room->tileCount = kept;
    if (kept == 0) TileArray_SetLength(room, 0);
}

void Extent(float origin, int32_t size, float scale, float& lo, float& hi) {
    // A negative scale puts end before origin, so the two are ordered: origin 100, size 16 and
    // scale -2 give end 68, hence lo 68 and hi 100.
    const float end = origin + static_cast<float>(size) * scale;
    lo = origin < end ? origin : end;
    hi = origin < end ? end : origin;
}

}  // namespace

bool TileArray_SetLength(Room* room, int32_t n) {
    if (n <= 0) {
        if (room->tiles) MM_FREE(room->tiles);
        room->tiles = nullptr;
        room->tileCount = 0;
        room->tileCapacity = 0;
        return true;
    }
    // The room's fields change only after the reallocation succeeds, so a failure leaves pointer,
    // count and capacity as they were.
    void* block = MM_REALLOC(room->tiles, sizeof(RoomTile) * static_cast<size_t>(n));
    if (!block) return false;
    room->tiles = static_cast<RoomTile*>(block);
    room->tileCapacity = n;
    if (room->tileCount > n) room->tileCount = n;
    return true;
}

int32_t Room_TileAdd(Room* room, const RoomTile& tile) {
    // The array is grown before the count or the id counter moves, so a failure uses up neither. A
    // full array of 10 goes to 20.
    if (room->tileCount >= room->tileCapacity && !TileArray_SetLength(room, room->tileCount + 10)) return -1;
    const int32_t index = room->tileCount++;
    room->tiles[index] = tile;
    room->tiles[index].id = Tile_NextId();
    room->tileCache = index;
    return index;
}

int32_t TileArray_FindById(Room* room, int32_t id) {
    const int32_t cached = room->tileCache;
    // The cached index is only a hint. Deletions and sorting shift tiles without updating it, so
    // both its range and the id found there are checked before it is used.
    if (cached >= 0 && cached < room->tileCount && room->tiles[cached].id == id) return cached;
    for (int32_t i = 0; i < room->tileCount; ++i) {
        if (room->tiles[i].id == id) {
            room->tileCache = i;
            return i;
        }
    }
    return -1;
}

void Room_TileDelete(Room* room, int32_t index) {
    if (index < 0 || index >= room->tileCount) return;
    // Tiles behind the removed one: index 1 of 4 leaves 2 to move down, and the last index leaves
    // none.
    const int32_t after = room->tileCount - index - 1;
    if (after > 0)
        std::memmove(static_cast<void*>(&room->tiles[index]), &room->tiles[index + 1],
                     sizeof(RoomTile) * static_cast<size_t>(after));
    --room->tileCount;
    if (room->tileCount == 0) TileArray_SetLength(room, 0);
}

void Room_TileLayerDelete(Room* room, float depth) {
    RemoveTiles(room, [depth](const RoomTile& t) { return t.depth == depth; });
}

void Room_TileLayerDeleteAt(Room* room, float depth, float x, float y) {
    RemoveTiles(room, [=](const RoomTile& t) { return t.depth == depth && RoomTile_Contains(t, x, y); });
}

bool RoomTile_Contains(const RoomTile& tile, float x, float y) {
    float left, right, top, bottom;
    Extent(tile.x, tile.width, tile.xscale, left, right);
    Extent(tile.y, tile.height, tile.yscale, top, bottom);
    // Half-open ranges let adjacent tiles meet without sharing a point: with tiles at 0 and 16,
    // both 16 wide, x = 16 belongs to the second alone. A scale of zero makes both ends equal, so
    // the tile contains nothing.
    return left <= x && x < right && top <= y && y < bottom;
}

int32_t Room_TileLayerFind(Room* room, float depth, float x, float y) {
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (int32_t i = 0; i < room->tileCount; ++i) {
        const RoomTile& t = room->tiles[i];
        if (t.depth != depth || !RoomTile_Contains(t, x, y)) continue;
        float left, right, top, bottom;
        Extent(t.x, t.width, t.xscale, left, right);
        Extent(t.y, t.height, t.yscale, top, bottom);
        const float dx = (left + right) * 0.5f - x;
        const float dy = (top + bottom) * 0.5f - y;
        const float distance = dx * dx + dy * dy;
        // Squared distances are enough for comparing, and the strict test keeps the lower index on
        // a tie.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void Room_TileLayerHide(Room* room, float depth) {
    for (int32_t i = 0; i < room->tileCount; ++i)
        if (room->tiles[i].depth == depth) room->tiles[i].visible = 0;
}

void Room_TileLayerShow(Room* room, float depth) {
    for (int32_t i = 0; i < room->tileCount; ++i)
        if (room->tiles[i].depth == depth) room->tiles[i].visible = 1;
}

void Room_TileLayerShift(Room* room, float depth, float dx, float dy) {
    for (int32_t i = 0; i < room->tileCount; ++i) {
        RoomTile& t = room->tiles[i];
        if (t.depth != depth) continue;
        t.x += dx;
        t.y += dy;
    }
}

// Tiles moved to a depth already in use merge with that layer. The array is not sorted again here.
void Room_TileLayerDepth(Room* room, float depth, float newDepth) {
    for (int32_t i = 0; i < room->tileCount; ++i)
        if (room->tiles[i].depth == depth) room->tiles[i].depth = newDepth;
}

void Room_SortTilesByDepth(Room* room) {
    RoomTile* tiles = room->tiles;
    const int32_t n = room->tileCount;
    bool sorted = true;
    for (int32_t i = 1; i < n && sorted; ++i) sorted = tiles[i - 1].depth >= tiles[i].depth;
    if (sorted) return;
    // Insertion sort: stable, and the arrays are short and mostly in order.
    for (int32_t i = 1; i < n; ++i) {
        const RoomTile moving = tiles[i];
        int32_t j = i - 1;
        // Strictly less, so a tile never passes one of equal depth. With depths 10, 5, 10 the last
        // tile moves past the 5 and stops behind the first 10.
        while (j >= 0 && tiles[j].depth < moving.depth) {
            tiles[j + 1] = tiles[j];
            --j;
        }
        tiles[j + 1] = moving;
    }
}
