// The legacy tile built-ins: the current room's flat tile array (no layers),
// reached by tile id, by index or by depth. Without a current room (code run
// during global initialisation) there are no tiles to find.
#include <cstdint>

#include "engine/builtins/GraphicsArrays.h"
#include "engine/builtins/GraphicsBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/draw/BackgroundTable.h"
#include "engine/object/RoomInstances.h"
#include "engine/room/RoomTiles.h"

namespace {

using Args = ScriptValue*;


// The tile with the id in the current room, or null after "Tile does not exist.".
RoomTile* FindTile(int argc, Args args) {
    // The room is read once into a local, so the lookup and the returned pointer refer to the same
    // room.
    Room* room = CurrentRoom;
    // Having no room and having no such id both end as a negative index, so one test and one
    // message cover the two cases.
    const int32_t index = room ? TileArray_FindById(room, Arg_GivenInt32(argc, args, 0)) : -1;
    if (index < 0) {
        Error_Report("Tile does not exist.", false);
        return nullptr;
    }
    // The pointer leads straight into the room's own array, so a setter that writes through it
    // changes the live tile. The callers use it at once and do not keep it.
    return &room->tiles[index];
}


// ---------------------------------------------------------------------------
// Field getters and setters

// A getter of one field; a missing tile answers 0.
template <auto Field>
void F_TileGet(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // Field is a pointer to member fixed at compile time, so this one body serves all thirteen
    // tile_get_ rows that read a field. Argument 0 is the tile's id, not its index.
    const RoomTile* tile = FindTile(argc, args);
    // The cast gives integer and floating fields the same path to a script number. A result of 0
    // can therefore be a real value or a missing tile; F_TileExists tells them apart without
    // raising an error.
    result.SetReal(tile ? static_cast<double>(tile->*Field) : 0.0);
}

void F_TileSetVisible(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    // Stored as exactly 1 or 0, so tile_get_visible answers one of these after a set. As in the
    // other setters, argument 0 is the id, the values start at argument 1, and the value arguments
    // are read only once the tile is found.
    if (RoomTile* tile = FindTile(argc, args)) tile->visible = Arg_GivenBool(argc, args, 1) ? 1 : 0;
}
void F_TileSetBackground(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (RoomTile* tile = FindTile(argc, args)) tile->background = Arg_GivenInt32(argc, args, 1);
}
void F_TileSetRegion(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    // The four values describe one rectangle inside the background and are replaced together. The
    // tile's place in the room is left alone; F_TileSetPosition changes that.
    if (RoomTile* tile = FindTile(argc, args)) {
        tile->left = Arg_GivenInt32(argc, args, 1);
        tile->top = Arg_GivenInt32(argc, args, 2);
        tile->width = Arg_GivenInt32(argc, args, 3);
        tile->height = Arg_GivenInt32(argc, args, 4);
    }
}
void F_TileSetPosition(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (RoomTile* tile = FindTile(argc, args)) {
        tile->x = Arg_GivenFloat(argc, args, 1);
        tile->y = Arg_GivenFloat(argc, args, 2);
    }
}
void F_TileSetDepth(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    // A tile's depth is also its key for the tile_layer_ functions and for F_TileGetIdsAtDepth, so
    // this moves the tile to another layer as those functions see it.
    if (RoomTile* tile = FindTile(argc, args)) tile->depth = Arg_GivenFloat(argc, args, 1);
}
void F_TileSetScale(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (RoomTile* tile = FindTile(argc, args)) {
        tile->xscale = Arg_GivenFloat(argc, args, 1);
        tile->yscale = Arg_GivenFloat(argc, args, 2);
    }
}
void F_TileSetBlend(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (RoomTile* tile = FindTile(argc, args)) tile->blend = Arg_GivenInt32(argc, args, 1);
}
void F_TileSetAlpha(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (RoomTile* tile = FindTile(argc, args)) tile->alpha = Arg_GivenFloat(argc, args, 1);
}

// ---------------------------------------------------------------------------
// The table

void F_TileGetCount(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(CurrentRoom ? CurrentRoom->tileCount : 0);
}

void F_TileGetId(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // This is a position in the room's array, while the other functions mostly take ids. With 3
    // tiles, 0 to 2 answer an id, and -1 or 3 answers -1 without an error.
    const int32_t index = Arg_GivenInt32(argc, args, 0);
    const Room* room = CurrentRoom;
    // The room test comes first, so that tileCount and tiles are not read through a null pointer.
    result.SetReal(room && index >= 0 && index < room->tileCount ? room->tiles[index].id : -1);
}

void F_TileGetIds(ScriptValue& result, CInstance*, CInstance*, int argc, Args) {
    const Room* room = CurrentRoom;
    // With no room or no tiles the result is left as it came in, and the argument count below is
    // not looked at.
    if (!room || room->tileCount <= 0) return;
    if (argc != 0) {
        Error_Report("Incorrect argument count", false);
        return;
    }
    // The row gets one value per tile, in array order, so row[i] is the id that F_TileGetId
    // answers for i. If no row comes back, nothing is written.
    if (ScriptValue* row = Graphics_ResultRow(result, room->tileCount))
        for (int32_t i = 0; i < room->tileCount; ++i) row[i].SetReal(room->tiles[i].id);
}

void F_TileGetIdsAtDepth(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    const Room* room = CurrentRoom;
    if (!room || room->tileCount <= 0) return;
    // The argument is narrowed to float before the exact comparison. Held as a double, 0.1 would
    // not equal a float field that was set from 0.1.
    const float depth = Arg_GivenFloat(argc, args, 0);
    int32_t count = 0;
    // Matches are counted first because the row is requested once at its final size. For depths
    // 10, 5, 10 and an argument of 10 the count is 2.
    for (int32_t i = 0; i < room->tileCount; ++i)
        if (room->tiles[i].depth == depth) ++count;
    // No match leaves the single 0.
    ScriptValue* row = Graphics_ResultRow(result, count > 0 ? count : 1);
    if (!row) return;
    int32_t n = 0;
    // The test must stay the same as in the counting loop: n advances once per match and so ends
    // at count, which keeps the writes inside the row. In the example above, row[0] and row[1] get
    // the ids of tiles 0 and 2.
    for (int32_t i = 0; i < room->tileCount; ++i)
        if (room->tiles[i].depth == depth) row[n++].SetReal(room->tiles[i].id);
}

void F_TileAdd(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // Set before anything can fail, so a bad background, a missing room and a refused add all
    // answer -1.
    result.SetReal(-1.0);
    // Only the background, the region, the position and the depth come from the script. The
    // remaining fields go to Room_TileAdd as RoomTile's own initialisation leaves them.
    RoomTile tile;
    tile.background = Arg_GivenInt32(argc, args, 0);
    // Checked before the room, so an invalid background is reported even when there is no room to
    // add to. A missing room, by contrast, ends quietly.
    if (!Background_IsValid(tile.background)) {
        Error_Report("Background does not exist.", false);
        return;
    }
    tile.left = Arg_GivenInt32(argc, args, 1);
    tile.top = Arg_GivenInt32(argc, args, 2);
    tile.width = Arg_GivenInt32(argc, args, 3);
    tile.height = Arg_GivenInt32(argc, args, 4);
    tile.x = Arg_GivenFloat(argc, args, 5);
    tile.y = Arg_GivenFloat(argc, args, 6);
    tile.depth = Arg_GivenFloat(argc, args, 7);
    Room* room = CurrentRoom;
    if (!room) return;
    const int32_t index = Room_TileAdd(room, tile);
    // The id is read from the stored tile, not from the local one, which is not given an id here.
    if (index >= 0) result.SetReal(room->tiles[index].id);
}

void F_TileExists(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    Room* room = CurrentRoom;
    // The same lookup as in FindTile, but a miss is an ordinary answer of 0 and raises no error,
    // so scripts can use it to test an id first.
    result.SetReal(room && TileArray_FindById(room, Arg_GivenInt32(argc, args, 0)) >= 0 ? 1.0 : 0.0);
}

void F_TileDelete(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    // The lookup's result is passed on unchecked, so an unknown id reaches Room_TileDelete as a
    // negative index. No error is reported here, unlike in the setters.
    if (Room* room = CurrentRoom) Room_TileDelete(room, TileArray_FindById(room, Arg_GivenInt32(argc, args, 0)));
}

// ---------------------------------------------------------------------------
// Tile layers: the tiles of one depth

void F_TileLayerHide(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    // A layer is not an object of its own: it is named by a float depth, and the room code applies
    // the change. Without a room this and the other layer functions that change tiles do nothing.
    if (Room* room = CurrentRoom) Room_TileLayerHide(room, Arg_GivenFloat(argc, args, 0));
}
void F_TileLayerShow(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (Room* room = CurrentRoom) Room_TileLayerShow(room, Arg_GivenFloat(argc, args, 0));
}
void F_TileLayerDelete(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (Room* room = CurrentRoom) Room_TileLayerDelete(room, Arg_GivenFloat(argc, args, 0));
}
void F_TileLayerShift(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (Room* room = CurrentRoom)
        Room_TileLayerShift(room, Arg_GivenFloat(argc, args, 0), Arg_GivenFloat(argc, args, 1), Arg_GivenFloat(argc, args, 2));
}
void F_TileLayerDepth(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    // Both arguments are depths, so they are read as floats like the depth field, not as layer
    // numbers.
    if (Room* room = CurrentRoom) Room_TileLayerDepth(room, Arg_GivenFloat(argc, args, 0), Arg_GivenFloat(argc, args, 1));
}
void F_TileLayerFind(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    Room* room = CurrentRoom;
    const int32_t index =
        room ? Room_TileLayerFind(room, Arg_GivenFloat(argc, args, 0), Arg_GivenFloat(argc, args, 1), Arg_GivenFloat(argc, args, 2)) : -1;
    // A non-negative index is possible only when room is not null, so this single test also guards
    // the access to tiles. The answer is the tile's id, or -1 for no room or no match.
    result.SetReal(index >= 0 ? room->tiles[index].id : -1);
}
void F_TileLayerDeleteAt(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (Room* room = CurrentRoom)
        Room_TileLayerDeleteAt(room, Arg_GivenFloat(argc, args, 0), Arg_GivenFloat(argc, args, 1), Arg_GivenFloat(argc, args, 2));
}

}  // namespace

void GraphicsRows_LegacyTiles() {
    // The number in each row is the argument count, and it matches the highest index its handler
    // reads plus one: F_TileAdd reads 0 to 7 and has 8. Change the two together. The array is
    // static, so its rows outlive this call.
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
    // No count is passed with the array, so adding a built-in takes only a new row.
    Function_AddRows(kTileRows);
}
