// Single tile layer elements: the layer_tile_* built-ins.
#include <cmath>
#include <cstdio>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/room/ElementBuiltinSupport.h"
#include "engine/room/LayerElements.h"

using namespace element_builtins;

// Compares the tile's scaled rectangle, moved by the layer offset, with the view rectangle. A null
// tile never touches, and a null layer counts as an offset of 0. The visible flag plays no part
// here, so a caller that cares about hidden tiles has to test it separately.
bool TileElement_TouchesView(const TileElement* tile, const RoomLayer* layer, int32_t left, int32_t top,
                             int32_t right, int32_t bottom) {
    if (!tile) return false;
    const float x1 = tile->x + (layer ? layer->x : 0.0f);
    const float y1 = tile->y + (layer ? layer->y : 0.0f);
    // A negative scale puts the second corner left of or above the first.
    const float x2 = x1 + static_cast<float>(tile->width) * tile->xscale;
    const float y2 = y1 + static_cast<float>(tile->height) * tile->yscale;
    // Sorting the corners lets the overlap test assume min <= max. With x1 = 100, width 32 and
    // xscale -1, x2 is 68, so the tile spans 68 to 100 rather than 100 to 68.
    const float minX = x1 < x2 ? x1 : x2, maxX = x1 < x2 ? x2 : x1;
    const float minY = y1 < y2 ? y1 : y2, maxY = y1 < y2 ? y2 : y1;
    // All four comparisons include equality, so a tile whose right edge is at 100 touches a view
    // whose left edge is at 100, and a tile of width 0 can still touch.
    return float(right) >= minX && float(bottom) >= minY && maxX >= float(left) && maxY >= float(top);
}

namespace {

// Takes the element id from argument 0 and asks for an element of the tile kind in the target
// room. The setters and getters below treat a null answer as "no such tile" and leave without a
// message.
TileElement* ArgTile(const ScriptValue* args) {
    return ArgElementOf<TileElement>(Layer_TargetRoom(), args, 0, kLayerElementTile);
}

// Most tile setters and getters report their name in double quotes.
bool QuotedCountIs(int argc, int expected, const char* name) {
    if (argc == expected) return true;
    // snprintf cuts the text to fit the buffer, terminator included, so a long name shortens the
    // message instead of overrunning it.
    char message[160];
    std::snprintf(message, sizeof message, "\"%s\"() - wrong number of arguments", name);
    Error_ShowMessage(message, false);
    return false;
}

// The script arguments are layer, x, y, sprite, left, top, width, height. The result stays -1
// unless the element reaches Layer_AddElement, whose answer then replaces it.
void F_Create(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 8, "layer_tile_create")) return;
    Room* room = Layer_TargetRoom();
    RoomLayer* layer = ArgLayer(room, args, 0);
    if (!layer) {
        Console_Debug()->Output("layer_tile_create() - could not find specified layer in current room\n");
        return;
    }
    // Allocation waits until the layer is known, so the early exits above have nothing to free.
    // Scale, blend and alpha are not set here and keep what TileElement_Alloc gave them.
    TileElement* element = TileElement_Alloc();
    element->sprite = Arg_GetInt32(args, 3);
    element->x = Arg_GetFloat(args, 1);
    element->y = Arg_GetFloat(args, 2);
    element->left = Arg_GetInt32(args, 4);
    element->top = Arg_GetInt32(args, 5);
    element->width = Arg_GetInt32(args, 6);
    element->height = Arg_GetInt32(args, 7);
    element->visible = true;
    // The element is handed over only once its fields are filled in. The last argument is true
    // just when the target room is also the current one.
    result.SetReal(Layer_AddElement(room, layer, element, room == CurrentRoom));
}

// The result is -1 whether or not something was destroyed, so a script cannot learn the outcome
// from it.
void F_Destroy(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, "layer_tile_destroy")) return;
    DestroyElementArg(Layer_TargetRoom(), args);
}

// Argument 0 changes meaning with the count: alone it is an element id searched for in the whole
// room, but with two arguments it names the layer and the id moves to argument 1.
void F_Exists(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(0.0);
    if (argc != 1 && argc != 2) {
        Error_ShowMessage("layer_tile_exists() - takes one or two parameters", false);
        return;
    }
    Room* room = Layer_TargetRoom();
    if (argc == 1) {
        // Any kind of element counts here.
        if (room && Room_FindElementById(room, Arg_GetInt32(args, 0))) result.SetReal(1.0);
        return;
    }
    RoomLayer* layer = ArgLayer(room, args, 0);
    if (!layer) return;
    LayerElement* e = Layer_FindElementById(layer, Arg_GetInt32(args, 1));
    // The two-argument form is stricter than the other: an element of a different kind on this
    // layer answers 0.
    if (e && e->kind == kLayerElementTile) result.SetReal(1.0);
}

// Replaces all four region values at once, with no range check. Width and height also feed
// TileElement_TouchesView, so a new region changes the area the tile covers as well. The result is
// -1 even on success.
void F_Region(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 5, "layer_tile_region")) return;
    TileElement* e = ArgTile(args);
    if (!e) return;
    e->left = Arg_GetInt32(args, 1);
    e->top = Arg_GetInt32(args, 2);
    e->width = Arg_GetInt32(args, 3);
    e->height = Arg_GetInt32(args, 4);
}

void F_GetRegion(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, "layer_tile_get_region")) return;
    const TileElement* e = ArgTile(args);
    if (!e) return;
    // Same order as arguments 1 to 4 of F_Region, so the answer can be passed back piece by piece.
    // On a wrong count or a missing tile the result is the plain number -1 instead.
    const double values[4] = {double(e->left), double(e->top), double(e->width), double(e->height)};
    LayerElements_ReturnNumbers(result, values, 4);
}

// The statement is pasted in where e and args are in scope, so each use below relies on those two
// names. It runs only with a correct count and a found tile, and the result remains -1 even after
// the field has changed.
#define TILE_SETTER(routine, name, statement)                                                   \
    void routine(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) { \
        result.SetReal(-1.0);                                                                 \
        if (!QuotedCountIs(argc, 2, name)) return;                                            \
        TileElement* e = ArgTile(args);                                                       \
        if (!e) return;                                                                       \
        statement;                                                                            \
    }

// The sprite index is stored as given; nothing here checks that such a sprite exists.
TILE_SETTER(F_Change, "layer_tile_change", e->sprite = Arg_GetInt32(args, 1))
TILE_SETTER(F_X, "layer_tile_x", e->x = Arg_GetFloat(args, 1))
TILE_SETTER(F_Y, "layer_tile_y", e->y = Arg_GetFloat(args, 1))
TILE_SETTER(F_XScale, "layer_tile_xscale", e->xscale = Arg_GetFloat(args, 1))
TILE_SETTER(F_YScale, "layer_tile_yscale", e->yscale = Arg_GetFloat(args, 1))
// The colour goes through single precision: exact up to 16777216.
TILE_SETTER(F_Blend, "layer_tile_blend",
            e->blend = static_cast<uint32_t>(Int64_Low32(Real_ToInt64(Arg_GetFloat(args, 1)))))
TILE_SETTER(F_Alpha, "layer_tile_alpha", e->alpha = Arg_GetFloat(args, 1))
// Any value but 0 shows the tile (a NaN too).
TILE_SETTER(F_Visible, "layer_tile_visible", e->visible = Arg_GetFloat(args, 1) != 0.0f)

#undef TILE_SETTER

#define TILE_GETTER(routine, name, missing, value)                                              \
    void routine(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) { \
        result.SetReal(-1.0);                                                                 \
        if (!QuotedCountIs(argc, 1, name)) return;                                            \
        result.SetReal(missing);                                                              \
        const TileElement* e = ArgTile(args);                                                 \
        if (!e) return;                                                                       \
        result.SetReal(value);                                                                \
    }

TILE_GETTER(F_GetSprite, "layer_tile_get_sprite", -1.0, e->sprite)
TILE_GETTER(F_GetX, "layer_tile_get_x", 0.0, e->x)
TILE_GETTER(F_GetY, "layer_tile_get_y", 0.0, e->y)
TILE_GETTER(F_GetXScale, "layer_tile_get_xscale", 1.0, e->xscale)
TILE_GETTER(F_GetYScale, "layer_tile_get_yscale", 1.0, e->yscale)
TILE_GETTER(F_GetBlend, "layer_tile_get_blend", 0.0, UnsignedNumber(e->blend))
TILE_GETTER(F_GetAlpha, "layer_tile_get_alpha", 0.0, e->alpha)
TILE_GETTER(F_GetVisible, "layer_tile_get_visible", 0.0, e->visible ? 1.0 : 0.0)

#undef TILE_GETTER

}  // namespace

// Binds the script names to the routines. The names inside the routines serve only their messages,
// so a rename has to be made in both places.
void TileElements_RegisterBuiltins() {
    // The number is the argument count the routine tests for. This routine accepts one or two, and
    // the larger is given.
    Function_Add("layer_tile_exists", F_Exists, 2);
    Function_Add("layer_tile_create", F_Create, 8);
    Function_Add("layer_tile_destroy", F_Destroy, 1);
    Function_Add("layer_tile_change", F_Change, 2);
    Function_Add("layer_tile_region", F_Region, 5);
    Function_Add("layer_tile_x", F_X, 2);
    Function_Add("layer_tile_y", F_Y, 2);
    Function_Add("layer_tile_xscale", F_XScale, 2);
    Function_Add("layer_tile_yscale", F_YScale, 2);
    Function_Add("layer_tile_blend", F_Blend, 2);
    Function_Add("layer_tile_alpha", F_Alpha, 2);
    Function_Add("layer_tile_visible", F_Visible, 2);
    Function_Add("layer_tile_get_sprite", F_GetSprite, 1);
    Function_Add("layer_tile_get_region", F_GetRegion, 1);
    Function_Add("layer_tile_get_x", F_GetX, 1);
    Function_Add("layer_tile_get_y", F_GetY, 1);
    Function_Add("layer_tile_get_xscale", F_GetXScale, 1);
    Function_Add("layer_tile_get_yscale", F_GetYScale, 1);
    Function_Add("layer_tile_get_blend", F_GetBlend, 1);
    Function_Add("layer_tile_get_alpha", F_GetAlpha, 1);
    Function_Add("layer_tile_get_visible", F_GetVisible, 1);
}
