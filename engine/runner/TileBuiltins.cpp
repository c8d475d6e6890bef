// The legacy tile built-ins: the current room's flat tile array (no layers),
// reached by tile id, by index or by depth. Without a current room (code run
// during global initialisation) there are no tiles to find.
#include <cstdint>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/object/RoomInstances.h"
#include "engine/room/RoomTiles.h"
#include "engine/runner/BackgroundTable.h"
#include "engine/runner/GraphicsBuiltins.h"

namespace {

using Args = ScriptValue*;

// Arguments past the ones given read as 0: scripts may call with fewer than
// the registered count.
int32_t IntArg(int argc, Args args, int n) { return n < argc ? Arg_GetInt32(args, n) : 0; }
// The count is tested before the read, so an argument that was not passed is never touched.
float FloatArg(int argc, Args args, int n) { return n < argc ? Arg_GetFloat(args, n) : 0.0f; }
// A missing argument reads as false.
bool BoolArg(int argc, Args args, int n) { return n < argc && Arg_GetBool(args, n); }

// The tile with the id in the current room, or null after "Tile does not exist.".
RoomTile* FindTile(int argc, Args args) {
    // The pointer leads into the room's own tile array, so a write through it changes the tile
    // itself. The getters and setters come through here and so share one error message, while the
    // queries that must stay silent search the array themselves.
    Room* room = CurrentRoom;
    // Having no room gives -1 as well, so that case takes the same error path as an unknown id.
    const int32_t index = room ? TileArray_FindById(room, IntArg(argc, args, 0)) : -1;
    if (index < 0) {
        Error_Report("Tile does not exist.", false);
        return nullptr;
    }
    return &room->tiles[index];
}

// A new one-row array in the result with `count` elements (at least one),
// all 0; the row, or null when memory ran out.
ScriptValue* ResultRow(ScriptValue& result, int32_t count) {
    // The old value is released before kind and arr are overwritten, as its contents could not be
    // reached afterwards.
    result.Free();
    result.flags = 0;
    result.kind = kKindArray;
    result.arr = ScriptArray_Create(&result);
    // The last argument is the highest index, not the length: 3 elements ask for index 2. That is
    // why count must be at least 1. After a null return callers write nothing more.
    if (!result.arr || !ScriptArray_GrowTo(result.arr, 0, count - 1)) return nullptr;
    return result.arr->rows[0].values;
}

// ---------------------------------------------------------------------------
// Field getters and setters

// A getter of one field; a missing tile answers 0.
template <auto Field>
void F_TileGet(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // One template serves all the field getters, with the member pointer fixed for each table row.
    // Integer and float fields alike are widened to the double that a script number holds.
    const RoomTile* tile = FindTile(argc, args);
    result.SetReal(tile ? static_cast<double>(tile->*Field) : 0.0);
}

// The flag is stored as exactly 1 or 0, whatever the script passed as true. Like the other
// setters, it leaves the result alone.
void F_TileSetVisible(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (RoomTile* tile = FindTile(argc, args)) tile->visible = BoolArg(argc, args, 1) ? 1 : 0;
}
void F_TileSetBackground(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (RoomTile* tile = FindTile(argc, args)) tile->background = IntArg(argc, args, 1);
}
// All four fields are written on every call. Given only an id and 16, left becomes 16 while top,
// width and height become 0, because missing arguments read as 0.
void F_TileSetRegion(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (RoomTile* tile = FindTile(argc, args)) {
        tile->left = IntArg(argc, args, 1);
        tile->top = IntArg(argc, args, 2);
        tile->width = IntArg(argc, args, 3);
        tile->height = IntArg(argc, args, 4);
    }
}
// The position is kept as a float, so fractions survive, unlike the whole-number region fields.
void F_TileSetPosition(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (RoomTile* tile = FindTile(argc, args)) {
        tile->x = FloatArg(argc, args, 1);
        tile->y = FloatArg(argc, args, 2);
    }
}
// Since tiles are grouped by depth, this moves one tile to another layer and leaves the rest of
// its old layer where it is.
void F_TileSetDepth(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (RoomTile* tile = FindTile(argc, args)) tile->depth = FloatArg(argc, args, 1);
}
// The two scales are independent: leaving out the second sets yscale to 0 and does not copy
// xscale.
void F_TileSetScale(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (RoomTile* tile = FindTile(argc, args)) {
        tile->xscale = FloatArg(argc, args, 1);
        tile->yscale = FloatArg(argc, args, 2);
    }
}
void F_TileSetBlend(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (RoomTile* tile = FindTile(argc, args)) tile->blend = IntArg(argc, args, 1);
}
// The value is stored as passed, with no clamping to a range.
void F_TileSetAlpha(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (RoomTile* tile = FindTile(argc, args)) tile->alpha = FloatArg(argc, args, 1);
}

// ---------------------------------------------------------------------------
// The table

void F_TileGetCount(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    // Without a room the count is 0, so a script loop over the indices simply does not run.
    result.SetReal(CurrentRoom ? CurrentRoom->tileCount : 0);
}

void F_TileGetId(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    const int32_t index = IntArg(argc, args, 0);
    const Room* room = CurrentRoom;
    // Valid indices run from 0 to tileCount - 1. With 3 tiles, index 2 gives an id and index 3
    // gives -1, without an error report.
    result.SetReal(room && index >= 0 && index < room->tileCount ? room->tiles[index].id : -1);
}

void F_TileGetIds(ScriptValue& result, CInstance*, CInstance*, int argc, Args) {
    const Room* room = CurrentRoom;
    // With no tiles the result is left as the caller prepared it, and no array is made. This comes
    // before the argument check, so a wrong count goes unreported in that case.
    if (!room || room->tileCount <= 0) return;
    if (argc != 0) {
        Error_Report("Incorrect argument count", false);
        return;
    }
    if (ScriptValue* row = ResultRow(result, room->tileCount))
        for (int32_t i = 0; i < room->tileCount; ++i) row[i].SetReal(room->tiles[i].id);
}

// Goes over the tiles twice, because the row is sized before it is filled. With depths 10, 5 and
// 10 and a request for 10, the first pass counts 2 and the second stores the ids of tiles 0 and 2.
void F_TileGetIdsAtDepth(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    const Room* room = CurrentRoom;
    if (!room || room->tileCount <= 0) return;
    // Depths are compared for exact equality, after the script's number has been narrowed to the
    // same float type the tiles use.
    const float depth = FloatArg(argc, args, 0);
    int32_t count = 0;
    for (int32_t i = 0; i < room->tileCount; ++i)
        if (room->tiles[i].depth == depth) ++count;
    // No match leaves the single 0.
    ScriptValue* row = ResultRow(result, count > 0 ? count : 1);
    if (!row) return;
    // Counts the matches written, apart from the tile index, so the ids sit together at the start
    // of the row.
    int32_t n = 0;
    for (int32_t i = 0; i < room->tileCount; ++i)
        if (room->tiles[i].depth == depth) row[n++].SetReal(room->tiles[i].id);
}

void F_TileAdd(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // Set first, so each early return below already answers -1.
    result.SetReal(-1.0);
    RoomTile tile;
    tile.background = IntArg(argc, args, 0);
    // Checked before the room is looked at, so a bad background is reported even when there is no
    // room to add to.
    if (!Background_IsValid(tile.background)) {
        Error_Report("Background does not exist.", false);
        return;
    }
    tile.left = IntArg(argc, args, 1);
    tile.top = IntArg(argc, args, 2);
    tile.width = IntArg(argc, args, 3);
    tile.height = IntArg(argc, args, 4);
    tile.x = FloatArg(argc, args, 5);
    tile.y = FloatArg(argc, args, 6);
    tile.depth = FloatArg(argc, args, 7);
    Room* room = CurrentRoom;
    if (!room) return;
    // The tile is built locally and handed over whole. The call answers with an index, and the id
    // scripts use is then read from the array entry.
    const int32_t index = Room_TileAdd(room, tile);
    if (index >= 0) result.SetReal(room->tiles[index].id);
}

// Searches the array directly instead of using FindTile, so a script can ask about an unknown id
// without raising an error.
void F_TileExists(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    Room* room = CurrentRoom;
    result.SetReal(room && TileArray_FindById(room, IntArg(argc, args, 0)) >= 0 ? 1.0 : 0.0);
}

// Scripts name tiles by id but Room_TileDelete takes an index, hence the search first.
void F_TileDelete(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (Room* room = CurrentRoom) Room_TileDelete(room, TileArray_FindById(room, IntArg(argc, args, 0)));
}

// ---------------------------------------------------------------------------
// Tile layers: the tiles of one depth

void F_TileLayerHide(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    // The argument is a depth, not a tile id. Like the other layer calls that return nothing, it
    // does nothing when there is no room.
    if (Room* room = CurrentRoom) Room_TileLayerHide(room, FloatArg(argc, args, 0));
}
void F_TileLayerShow(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (Room* room = CurrentRoom) Room_TileLayerShow(room, FloatArg(argc, args, 0));
}
void F_TileLayerDelete(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (Room* room = CurrentRoom) Room_TileLayerDelete(room, FloatArg(argc, args, 0));
}
void F_TileLayerShift(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (Room* room = CurrentRoom)
        Room_TileLayerShift(room, FloatArg(argc, args, 0), FloatArg(argc, args, 1), FloatArg(argc, args, 2));
}
void F_TileLayerDepth(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (Room* room = CurrentRoom) Room_TileLayerDepth(room, FloatArg(argc, args, 0), FloatArg(argc, args, 1));
}
void F_TileLayerFind(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    Room* room = CurrentRoom;
    // Without a room the index is -1, so the next line reads room->tiles only when room is set.
    const int32_t index =
        room ? Room_TileLayerFind(room, FloatArg(argc, args, 0), FloatArg(argc, args, 1), FloatArg(argc, args, 2)) : -1;
    result.SetReal(index >= 0 ? room->tiles[index].id : -1);
}
// Reads the same three arguments in the same order as F_TileLayerFind.
void F_TileLayerDeleteAt(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (Room* room = CurrentRoom)
        Room_TileLayerDeleteAt(room, FloatArg(argc, args, 0), FloatArg(argc, args, 1), FloatArg(argc, args, 2));
}

}  // namespace

void GraphicsRows_LegacyTiles() {
    // Each row pairs a script name with its function and registered argument count, which includes
    // the tile id where there is one: tile_set_region has 5, the id and four fields. The functions
    // read by position, so a count and the indices used in its function must change together. The
    // array is static and outlives the call.
    static const BuiltinRow kTileRows[] = {
        {"tile_get_x", F_TileGet<&RoomTile::x>, 1},
        {"tile_get_y", F_TileGet<&RoomTile::y>, 1},
        {"tile_get_left", F_TileGet<&RoomTile::left>, 1},
        {"tile_get_top", F_TileGet<&RoomTile::top>, 1},
        {"tile_get_width", F_TileGet<&RoomTile::width>, 1},
        {"tile_get_height", F_TileGet<&RoomTile::height>, 1},
        {"tile_get_depth", F_TileGet<&RoomTile::depth>, 1},
        {"tile_get_xscale", F_TileGet<&RoomTile::xscale>, 1},
        {"tile_get_yscale", F_TileGet<&RoomTile::yscale>, 1},
        {"tile_get_blend", F_TileGet<&RoomTile::blend>, 1},
        {"tile_get_alpha", F_TileGet<&RoomTile::alpha>, 1},
        {"tile_get_visible", F_TileGet<&RoomTile::visible>, 1},
        {"tile_get_background", F_TileGet<&RoomTile::background>, 1},
        {"tile_set_visible", F_TileSetVisible, 2},
        {"tile_set_background", F_TileSetBackground, 2},
        {"tile_set_region", F_TileSetRegion, 5},
        {"tile_set_position", F_TileSetPosition, 3},
        {"tile_set_depth", F_TileSetDepth, 2},
        {"tile_set_scale", F_TileSetScale, 3},
        {"tile_set_blend", F_TileSetBlend, 2},
        {"tile_set_alpha", F_TileSetAlpha, 2},
        {"tile_get_count", F_TileGetCount, 0},
        {"tile_get_id", F_TileGetId, 1},
        {"tile_get_ids", F_TileGetIds, 0},
        {"tile_get_ids_at_depth", F_TileGetIdsAtDepth, 1},
        {"tile_add", F_TileAdd, 8},
        {"tile_exists", F_TileExists, 1},
        {"tile_delete", F_TileDelete, 1},
        {"tile_layer_hide", F_TileLayerHide, 1},
        {"tile_layer_show", F_TileLayerShow, 1},
        {"tile_layer_delete", F_TileLayerDelete, 1},
        {"tile_layer_shift", F_TileLayerShift, 3},
        {"tile_layer_depth", F_TileLayerDepth, 2},
        {"tile_layer_find", F_TileLayerFind, 3},
        {"tile_layer_delete_at", F_TileLayerDeleteAt, 3},
    };
    Function_AddRows(kTileRows);
}
