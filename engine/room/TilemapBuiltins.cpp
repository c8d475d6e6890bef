// The tilemap built-ins (layer_tilemap_*, tilemap_*, draw_tilemap, draw_tile)
// and the tile-word built-ins (tile_*). Each puts its start value into the
// result, checks its argument count, finds the tilemap by id in the room the
// layer built-ins act on, and reports a missing tilemap, cell array or tileset
// as the layer built-ins do: a console line or an error box, the
// result kept at its start value and nothing changed.
#include <cmath>
#include <cstdio>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/object/Instance.h"
#include "engine/room/ElementBuiltinSupport.h"
#include "engine/room/Tilemaps.h"

using namespace element_builtins;

namespace {

using Args = ScriptValue*;

// Finds the tilemap whose id is argument 0. The pixel built-ins also pass outLayer, because they
// need the layer's offset to turn a room point into a map point; the others leave it null.
TilemapElement* ArgTilemap(const ScriptValue* args, RoomLayer** outLayer = nullptr) {
    return ArgElementOf<TilemapElement>(Layer_TargetRoom(), args, 0, kLayerElementTilemap, outLayer);
}

// Returns void, so a built-in can report and leave in one statement: return NotFound(name).
void NotFound(const char* name) { Console_Debug()->Output("%s() - couldn't find specified tilemap\n", name); }

// Builds "name() - tail" for an error box; a text longer than the buffer is cut, not overrun.
void ShowNamed(const char* name, const char* tail) {
    char message[160];
    std::snprintf(message, sizeof message, "%s() - %s", name, tail);
    Error_ShowMessage(message, false);
}
void Corrupted(const char* name) { ShowNamed(name, "tilemap element corrupted"); }
void NoTileset(const char* name) { ShowNamed(name, "could not find tileset for this map"); }

// Depth for the drawing built-ins, taken from the calling instance. The depth field is read only
// after Instance_IsGame accepts self; otherwise the depth is 0.
float DepthOf(const CInstance* self) { return Instance_IsGame(self) ? self->depth : 0.0f; }

// ---------------------------------------------------------------------------
// Elements on layers

void F_LayerTilemapCreate(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 6, "layer_tilemap_create")) return;
    Room* room = Layer_TargetRoom();
    RoomLayer* layer = ArgLayer(room, args, 0);
    if (!layer) {
        Console_Debug()->Output("layer_tilemap_create() - could not find specified layer in current room\n");
        return;
    }
    // Every argument is read before the element is allocated, so the failed cell allocation below
    // is the only exit that has an element to give back.
    const float x = Arg_GetFloat(args, 1);
    const float y = Arg_GetFloat(args, 2);
    const int32_t tileset = Arg_GetInt32(args, 3);
    const int32_t width = Arg_GetInt32(args, 4);
    const int32_t height = Arg_GetInt32(args, 5);
    TilemapElement* element = TilemapElement_Alloc();
    // Sizes below 1 become 1; a size beyond the cap makes no tilemap.
    if (!Tilemap_AllocateCells(element, width, height)) {
        // The element is on no layer yet, so nothing else would free it. The result stays -1.
        LayerElement_Free(element);
        return;
    }
    // The tileset index is stored unchecked. Built-ins that need the tileset look it up when they
    // run and deal with a missing one there.
    element->tileset = tileset;
    element->x = x;
    element->y = y;
    // Added last, when the cells, tileset and position are all in place. The answer of
    // Layer_AddElement becomes the script's result.
    result.SetReal(Layer_AddElement(room, layer, element, room == CurrentRoom));
}

void F_LayerTilemapDestroy(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // Stays -1 after a successful destroy as well.
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, "layer_tilemap_destroy")) return;
    DestroyElementArg(Layer_TargetRoom(), args);
}

void F_LayerTilemapExists(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 2, "layer_tilemap_exists")) return;
    RoomLayer* layer = ArgLayer(Layer_TargetRoom(), args, 0);
    if (!layer) {
        Console_Debug()->Output("layer_tilemap_exists() - specified tilemap not found\n");
        return;
    }
    LayerElement* e = Layer_FindElementById(layer, Arg_GetInt32(args, 1));
    // The id must belong to a tilemap on this very layer: an element of another kind, or a tilemap
    // on a different layer, answers 0.
    if (e && e->kind == kLayerElementTilemap) result.SetReal(1.0);
}

void F_LayerTilemapGetId(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, "layer_tilemap_get_id")) return;
    RoomLayer* layer = ArgLayer(Layer_TargetRoom(), args, 0);
    if (!layer) {
        Console_Debug()->Output("layer_tilemap_get_id() - specified tilemap not found\n");
        return;
    }
    // The tilemap is found by name, not by kind: the search is for an element that bears the
    // layer's own name. On a layer named "Ground" only an element named "Ground" can be found, so
    // a tilemap under another name gives -1.
    LayerElement* e = Layer_FindElementByName(layer, layer->name);
    if (e && e->kind == kLayerElementTilemap) result.SetReal(e->id);
}

// ---------------------------------------------------------------------------
// Fields (a missing tilemap is silent)

#define TILEMAP_SETTER(routine, name, statement)                                \
    void routine(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) { \
        result.SetReal(-1.0);                                                 \
        if (!CountIs(argc, 2, name)) return;                                  \
        TilemapElement* e = ArgTilemap(args);                                 \
        if (!e) return;                                                       \
        statement;                                                            \
    }

// As with the other setters made by this macro, the result is -1 even on success. The two size
// setters pass the current value of the other dimension to Tilemap_Resize, so only one dimension
// is asked to change.
TILEMAP_SETTER(F_TilemapTileset, "tilemap_tileset", e->tileset = Arg_GetInt32(args, 1))
TILEMAP_SETTER(F_TilemapX, "tilemap_x", e->x = Arg_GetFloat(args, 1))
TILEMAP_SETTER(F_TilemapY, "tilemap_y", e->y = Arg_GetFloat(args, 1))
TILEMAP_SETTER(F_TilemapSetWidth, "tilemap_set_width", Tilemap_Resize(e, Arg_GetInt32(args, 1), e->height))
TILEMAP_SETTER(F_TilemapSetHeight, "tilemap_set_height", Tilemap_Resize(e, e->width, Arg_GetInt32(args, 1)))

#undef TILEMAP_SETTER

#define TILEMAP_GETTER(routine, name, value)                                    \
    void routine(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) { \
        result.SetReal(-1.0);                                                 \
        if (!CountIs(argc, 1, name)) return;                                  \
        const TilemapElement* e = ArgTilemap(args);                           \
        if (!e) return;                                                       \
        result.SetReal(value);                                                \
    }

TILEMAP_GETTER(F_TilemapGetTileset, "tilemap_get_tileset", e->tileset)
TILEMAP_GETTER(F_TilemapGetWidth, "tilemap_get_width", e->width)
TILEMAP_GETTER(F_TilemapGetHeight, "tilemap_get_height", e->height)
TILEMAP_GETTER(F_TilemapGetX, "tilemap_get_x", e->x)
TILEMAP_GETTER(F_TilemapGetY, "tilemap_get_y", e->y)

#undef TILEMAP_GETTER

void TileSize(ScriptValue& result, int argc, Args args, const char* name, bool width) {
    // Shared body of the tile width and tile height getters. A missing tilemap is silent, while a
    // missing tileset brings an error box under the caller's name.
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, name)) return;
    const TilemapElement* e = ArgTilemap(args);
    if (!e) return;
    TilesetInfo tileset;
    // The size belongs to the tileset, not the tilemap, and is looked up on each call, so a change
    // made with tilemap_tileset takes effect at once.
    if (!Tileset_Find(e->tileset, tileset)) {
        NoTileset(name);
        return;
    }
    result.SetReal(width ? tileset.tileWidth : tileset.tileHeight);
}

void F_TilemapGetTileWidth(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    TileSize(result, argc, args, "tilemap_get_tile_width", true);
}
void F_TilemapGetTileHeight(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    TileSize(result, argc, args, "tilemap_get_tile_height", false);
}

void F_TilemapGetFrame(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, "tilemap_get_frame")) return;
    const TilemapElement* e = ArgTilemap(args);
    // Unlike the getters made by the macro above, this one writes a console line when the tilemap
    // is missing.
    if (!e) return NotFound("tilemap_get_frame");
    result.SetReal(e->frame);
}

void F_TilemapGetMask(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, "tilemap_get_mask")) return;
    const TilemapElement* e = ArgTilemap(args);
    if (!e) return NotFound("tilemap_get_mask");
    // Answered as an unsigned number, so a mask with all 32 bits set reads as 4294967295 and
    // cannot be confused with the -1 that means failure.
    result.SetReal(UnsignedNumber(e->mask));
}

void F_TilemapSetMask(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 2, "tilemap_set_mask")) return;
    TilemapElement* e = ArgTilemap(args);
    if (!e) return NotFound("tilemap_set_mask");
    // The mask takes effect in CheckedIndex on later writes. Cells already stored are not touched,
    // and the result stays -1.
    e->mask = Arg_GetUInt32(args, 1);
}

// No argument count check.
void F_TilemapGetGlobalMask(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(UnsignedNumber(Tilemap_GlobalMask));
}

void F_TilemapSetGlobalMask(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, "tilemap_set_global_mask")) return;
    // One value shared by all tilemaps, combined with each element's own mask in CheckedIndex.
    // There is no tilemap id here, so the mask is argument 0.
    Tilemap_GlobalMask = Arg_GetUInt32(args, 0);
}

// ---------------------------------------------------------------------------
// Cells

// The checked index of a word about to be stored: the word under the element's
// and the global mask, its index bits.
uint32_t CheckedIndex(const TilemapElement* e, uint32_t word) {
    // The masks narrow only the value that is checked; callers store the full word. With an
    // element mask of 255, a global mask with all bits set and an index mask covering the low nine
    // bits, a word of 300 is checked as 300 & 255 = 44.
    return (word & e->mask & Tilemap_GlobalMask) & kTileIndexMask;
}

void F_TilemapGet(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 3, "tilemap_get")) return;
    const TilemapElement* e = ArgTilemap(args);
    if (!e) return NotFound("tilemap_get");
    if (!e->cells) return Corrupted("tilemap_get");
    const int32_t x = Arg_GetInt32(args, 1);
    const int32_t y = Arg_GetInt32(args, 2);
    // A cell outside the map is no error: the result stays -1 without a message. The test must
    // come before the array access below, which has no check of its own.
    if (x < 0 || x >= e->width || y < 0 || y >= e->height) return;
    // Cells lie row by row. The row is widened before multiplying because a 32-bit product could
    // overflow: 50000 * 50000 is 2500000000, above the limit of 2147483647. The word is returned
    // unmasked, flag bits included.
    result.SetReal(UnsignedNumber(e->cells[x + int64_t(y) * e->width]));
}

void F_TilemapSet(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // The result is a boolean here, true only once the cell has been written. The script arguments
    // are tilemap, word, x, y, so the word comes before the position.
    result.SetBool(false);
    if (!CountIs(argc, 4, "tilemap_set", "tilemap_set() - wrong number of arguments\n")) return;
    TilemapElement* e = ArgTilemap(args);
    if (!e) return NotFound("tilemap_set");
    // Missing cells give only a console line here, whereas tilemap_get shows an error box for the
    // same state.
    if (!e->cells) {
        Console_Debug()->Output("tilemap_set() - tilemap is 0 by 0, not setting anything\n");
        return;
    }
    const uint32_t word = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    const int32_t x = Arg_GetInt32(args, 2);
    const int32_t y = Arg_GetInt32(args, 3);
    if (x < 0 || x >= e->width || y < 0 || y >= e->height) return;
    // Without a tileset there is nothing to check the index against.
    TilesetInfo tileset;
    // Valid indices run from 0 to tileCount - 1: with 64 tiles, 63 passes and 64 is refused. Both
    // sides are widened to 64 bits so that the unsigned index and the count compare by value,
    // without a sign conversion.
    if (Tileset_Find(e->tileset, tileset) && int64_t(CheckedIndex(e, word)) >= int64_t(tileset.tileCount)) {
        Console_Debug()->Output("tilemap_set() - tile index outside tile set size\n");
        return;
    }
    // The word goes in whole, with its flag bits and any bits the masks hid from the check.
    e->cells[x + int64_t(y) * e->width] = word;
    result.SetBool(true);
}

// The cell of the room point (arguments `n`, `n` + 1) in the tilemap, for the
// pixel built-ins: false after the report when the map has no layer (not
// found), no cells or no tileset; `inside` false when the point is outside.
struct PixelCell {
    // The callers read column and row only when this is true.
    bool inside = false;
    int32_t column = 0;
    int32_t row = 0;
};

// A true answer means the lookup worked, not that the point hit the map, so callers must also test
// out.inside. The two text arguments replace the standard error texts; null selects the standard
// one built from name. Once it returns true, e, its cells and its layer are known to exist, which
// the callers rely on.
bool FindPixelCell(const char* name, const char* corruptedText, const char* noTilesetText, TilemapElement* e,
                   RoomLayer* layer, Args args, int n, PixelCell& out) {
    // The layer is as necessary as the tilemap, since its offset is read below.
    if (!e || !layer) {
        NotFound(name);
        return false;
    }
    if (!e->cells) {
        if (corruptedText) Error_ShowMessage(corruptedText, false);
        else Corrupted(name);
        return false;
    }
    TilesetInfo tileset;
    if (!Tileset_Find(e->tileset, tileset)) {
        if (noTilesetText) Error_ShowMessage(noTilesetText, false);
        else NoTileset(name);
        return false;
    }
    // Makes the point relative to the map's corner: room x 150, tilemap x 20 and layer x 10 give
    // 120. n is 1 for the getters and 2 for tilemap_set_at_pixel, where argument 1 holds the word.
    const float px = Arg_GetFloat(args, n) - (e->x + layer->x);
    const float py = Arg_GetFloat(args, n + 1) - (e->y + layer->y);
    out.inside = Tilemap_PixelToCell(px, py, e->width, e->height, tileset.tileWidth, tileset.tileHeight, out.column,
                                     out.row);
    return true;
}

// Turns a cell into an array index after forcing it into the map: with width 10, column 10 becomes
// 9 and column -1 becomes 0. It expects at least one column and one row, because a width of 0
// would yield column -1.
int64_t ClampedCell(const TilemapElement* e, const PixelCell& cell) {
    const int32_t x = cell.column < 0 ? 0 : cell.column >= e->width ? e->width - 1 : cell.column;
    const int32_t y = cell.row < 0 ? 0 : cell.row >= e->height ? e->height - 1 : cell.row;
    return x + int64_t(y) * e->width;
}

void F_TilemapGetAtPixel(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 3, "tilemap_get_at_pixel")) return;
    RoomLayer* layer = nullptr;
    TilemapElement* e = ArgTilemap(args, &layer);
    PixelCell cell;
    // The order matters: inside has a meaning only after FindPixelCell succeeds. That call has
    // already reported its own failures, while a point outside the map leaves -1 silently.
    if (!FindPixelCell("tilemap_get_at_pixel", nullptr, nullptr, e, layer, args, 1, cell) || !cell.inside) return;
    result.SetReal(UnsignedNumber(e->cells[ClampedCell(e, cell)]));
}

void F_TilemapSetAtPixel(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // Stricter than tilemap_set: without a tileset FindPixelCell fails and nothing is written,
    // whereas tilemap_set then skips the index check and stores the word.
    result.SetBool(false);
    if (!CountIs(argc, 4, "tilemap_set_at_pixel")) return;
    RoomLayer* layer = nullptr;
    TilemapElement* e = ArgTilemap(args, &layer);
    PixelCell cell;
    if (!FindPixelCell("tilemap_set_at_pixel", "tilemap_set_at_pixel() - tilemap element corrupted\n",
                       "tilemap_set_at_pixel() - could not find tileset for this map\n", e, layer, args, 2, cell) ||
        !cell.inside)
        return;
    const uint32_t word = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    // FindPixelCell keeps its own TilesetInfo local, so the tile count has to be fetched again.
    TilesetInfo tileset;
    Tileset_Find(e->tileset, tileset);  // found by FindPixelCell
    if (int64_t(CheckedIndex(e, word)) >= int64_t(tileset.tileCount)) {
        Console_Debug()->Output("tilemap_set_at_pixel() - tile index outside tile set count\n");
        return;
    }
    e->cells[ClampedCell(e, cell)] = word;
    result.SetBool(true);
}

// Shared body of the cell x and cell y getters; column selects which one is answered. The cell is
// given as Tilemap_PixelToCell produced it, without the clamping that the reading and writing
// built-ins apply.
void CellAtPixel(ScriptValue& result, int argc, Args args, const char* name, bool column) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 3, name)) return;
    RoomLayer* layer = nullptr;
    TilemapElement* e = ArgTilemap(args, &layer);
    PixelCell cell;
    if (!FindPixelCell(name, nullptr, nullptr, e, layer, args, 1, cell) || !cell.inside) return;
    result.SetReal(column ? cell.column : cell.row);
}

void F_TilemapGetCellXAtPixel(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    CellAtPixel(result, argc, args, "tilemap_get_cell_x_at_pixel", true);
}
void F_TilemapGetCellYAtPixel(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    CellAtPixel(result, argc, args, "tilemap_get_cell_y_at_pixel", false);
}

// Every cell takes the word, unmasked and unchecked.
void F_TilemapClear(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 2, "tilemap_clear")) return;
    TilemapElement* e = ArgTilemap(args);
    // A missing tilemap is silent here, but missing cells bring the error box. The result is -1
    // after a successful clear too.
    if (!e) return;
    if (!e->cells) return Corrupted("tilemap_clear");
    const uint32_t word = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    // Widened before the multiplication, so the cell count of a large map cannot overflow 32 bits.
    const int64_t count = int64_t(e->width) * e->height;
    for (int64_t i = 0; i < count; ++i) e->cells[i] = word;
}

// ---------------------------------------------------------------------------
// Drawing

void F_DrawTilemap(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 3, "draw_tilemap")) return;
    const TilemapElement* e = ArgTilemap(args);
    if (!e) return NotFound("draw_tilemap");
    if (!e->cells) return Corrupted("draw_tilemap");
    // The position comes from the script alone. Neither the element's own x and y nor the layer
    // offset is added here.
    const float x = Arg_GetFloat(args, 1);
    const float y = Arg_GetFloat(args, 2);
    // Without a drawer the call does nothing, and the result is -1 in either case.
    if (TilemapDrawer* drawer = Tilemaps_Drawer()) drawer->DrawTilemap(e, x, y, DepthOf(self));
}

void F_DrawTile(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 5, "draw_tile")) return;
    // Argument 0 is a tileset index, not a tilemap id; the rest are word, frame, x and y. No
    // tilemap takes part, so no element mask applies.
    const int32_t tilesetIndex = Arg_GetInt32(args, 0);
    TilesetInfo tileset;
    if (!Tileset_Find(tilesetIndex, tileset)) {
        Console_Debug()->Output("draw_tile() - couldn't find specified tilemap\n");
        return;
    }
    // Read as signed and then cast, which keeps the bit pattern: -1 becomes a word with all 32
    // bits set.
    const uint32_t word = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    // The range check takes the unmasked word.
    if (int64_t(word & kTileIndexMask) >= int64_t(tileset.tileCount)) {
        Console_Debug()->Output("draw_tile() - tile index outside tile set count\n");
        return;
    }
    // A tileset without frames per tile cannot draw (nothing to reduce by).
    if (!Tileset_IsUsable(tileset)) return;
    // Wraps the frame into the tile's animation: with 4 frames per tile, 9.5 becomes 1.5. fmod
    // keeps the sign of its first operand, so -1 stays -1. A divisor of 0 would give NaN, which is
    // why the usable test comes first.
    const float frame = std::fmod(Arg_GetFloat(args, 2), static_cast<float>(tileset.framesPerTile));
    const float x = Arg_GetFloat(args, 3);
    const float y = Arg_GetFloat(args, 4);
    // The drawer receives the whole word, flag bits included, although only the index bits were
    // checked.
    if (TilemapDrawer* drawer = Tilemaps_Drawer()) drawer->DrawTile(tilesetIndex, word, frame, x, y, DepthOf(self));
}

// ---------------------------------------------------------------------------
// Tile words (no tilemap): the setters answer the new word as a signed number.

#define TILE_WORD_SET(routine, name, expression)                                \
    void routine(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) { \
        result.SetReal(-1.0);                                                 \
        if (!CountIs(argc, 2, name)) return;                                  \
        const uint32_t word = static_cast<uint32_t>(Arg_GetInt32(args, 0));   \
        result.SetReal(SignedNumber(expression));                             \
    }

// These work on a plain number and change no map; the script has to store the new word itself, for
// example with tilemap_set. The three flag setters count a value above 0.5 as on, so 1 is on while
// 0.5, 0 and negative values are off.
TILE_WORD_SET(F_TileSetIndex, "tile_set_index", TileWord_SetIndex(word, static_cast<uint32_t>(Arg_GetInt32(args, 1))))
TILE_WORD_SET(F_TileSetMirror, "tile_set_mirror", TileWord_SetBit(word, kTileMirrorBit, Arg_GetFloat(args, 1) > 0.5f))
TILE_WORD_SET(F_TileSetFlip, "tile_set_flip", TileWord_SetBit(word, kTileFlipBit, Arg_GetFloat(args, 1) > 0.5f))
TILE_WORD_SET(F_TileSetRotate, "tile_set_rotate", TileWord_SetBit(word, kTileRotateBit, Arg_GetFloat(args, 1) > 0.5f))

#undef TILE_WORD_SET

void F_TileSetEmpty(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, "tile_set_empty")) return;
    // Clears only the index bits and keeps all others, so the answer is not necessarily 0.
    result.SetReal(SignedNumber(static_cast<uint32_t>(Arg_GetInt32(args, 0)) & ~kTileIndexMask));
}

// The getters report under their tilemap_tile_ names; -1 until the count is
// checked, 0 until the value is stored.
#define TILE_WORD_GET(routine, name, expression)                                \
    void routine(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) { \
        result.SetReal(-1.0);                                                 \
        if (!CountIs(argc, 1, name)) return;                                  \
        result.SetReal(0.0);                                                  \
        const uint32_t word = static_cast<uint32_t>(Arg_GetInt32(args, 0));   \
        result.SetReal(expression);                                           \
    }

// The word is examined as given, with neither the global mask nor an element mask applied. The
// flag getters and the empty test answer 1 or 0; the index getter answers the index itself.
TILE_WORD_GET(F_TileGetEmpty, "tilemap_tile_get_empty", TileWord_IsEmpty(word) ? 1.0 : 0.0)
TILE_WORD_GET(F_TileGetIndex, "tilemap_tile_get_index", TilemapCell_Index(word))
TILE_WORD_GET(F_TileGetMirror, "tilemap_tile_get_mirror", TilemapCell_Mirror(word) ? 1.0 : 0.0)
TILE_WORD_GET(F_TileGetFlip, "tilemap_tile_get_flip", TilemapCell_Flip(word) ? 1.0 : 0.0)
TILE_WORD_GET(F_TileGetRotate, "tilemap_tile_get_rotate", TilemapCell_Rotate(word) ? 1.0 : 0.0)

#undef TILE_WORD_GET

constexpr BuiltinRow kTilemapBuiltins[] = {
    {"layer_tilemap_get_id", F_LayerTilemapGetId, 1},
    {"layer_tilemap_exists", F_LayerTilemapExists, 2},
    {"layer_tilemap_create", F_LayerTilemapCreate, 6},
    {"layer_tilemap_destroy", F_LayerTilemapDestroy, 1},
    {"tilemap_tileset", F_TilemapTileset, 2},
    {"tilemap_x", F_TilemapX, 2},
    {"tilemap_y", F_TilemapY, 2},
    {"tilemap_set", F_TilemapSet, 4},
    {"tilemap_set_at_pixel", F_TilemapSetAtPixel, 4},
    {"tilemap_get_tileset", F_TilemapGetTileset, 1},
    {"tilemap_get_tile_width", F_TilemapGetTileWidth, 1},
    {"tilemap_get_tile_height", F_TilemapGetTileHeight, 1},
    {"tilemap_get_width", F_TilemapGetWidth, 1},
    {"tilemap_get_height", F_TilemapGetHeight, 1},
    {"tilemap_set_width", F_TilemapSetWidth, 2},
    {"tilemap_set_height", F_TilemapSetHeight, 2},
    {"tilemap_get_x", F_TilemapGetX, 1},
    {"tilemap_get_y", F_TilemapGetY, 1},
    {"tilemap_get", F_TilemapGet, 3},
    {"tilemap_get_at_pixel", F_TilemapGetAtPixel, 3},
    {"tilemap_get_cell_x_at_pixel", F_TilemapGetCellXAtPixel, 3},
    {"tilemap_get_cell_y_at_pixel", F_TilemapGetCellYAtPixel, 3},
    {"tilemap_get_frame", F_TilemapGetFrame, 1},
    {"tilemap_clear", F_TilemapClear, 2},
    {"draw_tilemap", F_DrawTilemap, 3},
    {"draw_tile", F_DrawTile, 5},
    {"tilemap_set_global_mask", F_TilemapSetGlobalMask, 1},
    {"tilemap_get_global_mask", F_TilemapGetGlobalMask, 0},
    {"tilemap_set_mask", F_TilemapSetMask, 2},
    {"tilemap_get_mask", F_TilemapGetMask, 1},
    {"tile_set_empty", F_TileSetEmpty, 1},
    {"tile_set_index", F_TileSetIndex, 2},
    {"tile_set_flip", F_TileSetFlip, 2},
    {"tile_set_mirror", F_TileSetMirror, 2},
    {"tile_set_rotate", F_TileSetRotate, 2},
    {"tile_get_empty", F_TileGetEmpty, 1},
    {"tile_get_index", F_TileGetIndex, 1},
    {"tile_get_flip", F_TileGetFlip, 1},
    {"tile_get_mirror", F_TileGetMirror, 1},
    {"tile_get_rotate", F_TileGetRotate, 1},
};

}  // namespace

// Hands over the whole table at once. A routine without a row in it cannot be reached from this
// registration, and the number in a row has to agree with the count its routine checks.
void Tilemaps_RegisterBuiltins() {
    Function_AddRows(kTilemapBuiltins);
}
