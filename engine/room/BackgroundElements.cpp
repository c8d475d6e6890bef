// Background layer elements: the data record, the animation step and the
// layer_background_* built-ins.
#include <new>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/object/Instance.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/ElementBuiltinSupport.h"
#include "engine/room/LayerElements.h"
#include "engine/room/LayerResources.h"

using namespace element_builtins;

// The record lives in a memory-manager block, so it must go back through
// BackgroundElementData_Free and never through delete. Placement new runs the constructor over the
// block to give the fields their starting values. Null means the block could not be had, and
// callers have to check for it.
BackgroundElementData* BackgroundElementData_Create() {
    void* block = MM_ALLOC(sizeof(BackgroundElementData), true);
    return block ? new (block) BackgroundElementData() : nullptr;
}

// Gives back the block without running a destructor, so the record must not gain members that own
// something. Null is accepted.
void BackgroundElementData_Free(BackgroundElementData* data) {
    if (data) MM_FREE(data);
}

// An element without a data record is skipped, as is a null element.
void BackgroundElement_Step(BackgroundElement* element) {
    BackgroundElementData* d = element ? element->data : nullptr;
    if (!d) return;
    // The new index is worked out from the old one and written back, so the record carries the
    // animation from step to step. The frame count is looked up again each time, so a sprite
    // changed through F_Sprite counts from the next step on.
    d->imageIndex = LayerImage_Advance(d->imageIndex, d->imageSpeed, d->speedType, Layer_GameSpeed(),
                                       LayerSprite_FrameCount(d->sprite));
}

// Both outputs are written on every path: 1 without a record, otherwise the record's own scales.
// Those also stand when stretching is off, when there is no room, or when the sprite cannot be
// found.
void BackgroundElement_DrawScale(const BackgroundElementData* data, const Room* room, float& xscale, float& yscale) {
    xscale = data ? data->xscale : 1.0f;
    yscale = data ? data->yscale : 1.0f;
    if (!data || !data->stretch || !room) return;
    InstanceSprites* sprites = Instance_Sprites();
    const SpriteShape* shape = sprites ? sprites->Find(data->sprite) : nullptr;
    if (!shape) return;
    // Stretching replaces the record's scales instead of multiplying them, and treats each axis
    // alone, so the picture's proportions may change. A room of 1280 by 720 with a sprite of 320
    // by 240 gives 4.0 and 3.0. The casts come before the division to keep fractions: 800 over 320
    // is 2.5.
    xscale = static_cast<float>(room->width) / static_cast<float>(shape->width);
    yscale = static_cast<float>(room->height) / static_cast<float>(shape->height);
}

namespace {

// The data record of the background element whose id is argument 0, in the
// target room; null when there is none.
BackgroundElementData* ArgData(const ScriptValue* args) {
    // Callers get the same null for a missing element and for one without a record, so one test
    // covers both.
    BackgroundElement* e = ArgElementOf<BackgroundElement>(Layer_TargetRoom(), args, 0, kLayerElementBackground);
    return e ? e->data : nullptr;
}

// The result starts at -1, so every early return below reports failure without setting it again.
void F_Create(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 2, "layer_background_create")) return;
    Room* room = Layer_TargetRoom();
    RoomLayer* layer = ArgLayer(room, args, 0);
    if (!layer) {
        Console_Debug()->Output("layer_background_create() - could not find specified layer in current room\n");
        return;
    }
    // The record is made before the element, so running out of memory here leaves no half-built
    // element to undo.
    BackgroundElementData* data = BackgroundElementData_Create();
    if (!data) return;
    BackgroundElement* element = BackgroundElement_Alloc();
    element->data = data;
    // Only the sprite comes from the script; the other fields keep what the constructor gave them
    // until a setter changes them.
    data->sprite = Arg_GetInt32(args, 1);
    // The last argument is true only when the target room is also CurrentRoom; the script receives
    // whatever number the call returns.
    result.SetReal(Layer_AddElement(room, layer, element, room == CurrentRoom));
}

// The result is -1 on every path, so a script cannot tell from it whether an element was
// destroyed.
void F_Destroy(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, "layer_background_destroy")) return;
    DestroyElementArg(Layer_TargetRoom(), args);
}

// The search covers just the layer given as argument 0: an element that sits on another layer
// reads as 0 here.
void F_Exists(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 2, "layer_background_exists")) return;
    RoomLayer* layer = ArgLayer(Layer_TargetRoom(), args, 0);
    if (!layer) return;
    LayerElement* e = Layer_FindElementById(layer, Arg_GetInt32(args, 1));
    // An id that belongs to another kind of element also leaves the answer at 0.
    if (e && e->kind == kLayerElementBackground) result.SetReal(1.0);
}

void F_GetId(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, "layer_background_get_id")) return;
    RoomLayer* layer = ArgLayer(Layer_TargetRoom(), args, 0);
    if (!layer) return;
    // The element is looked up by the layer's own name: for a layer called "Sky" this finds the
    // element called "Sky". With no such element, or one of another kind, the result stays -1.
    LayerElement* e = Layer_FindElementByName(layer, layer->name);
    if (e && e->kind == kLayerElementBackground) result.SetReal(e->id);
}

// Setters: (element, value); -1 whatever happens.
#define BACKGROUND_SETTER(routine, name, statement)                                  \
    void routine(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) { \
        result.SetReal(-1.0);                                                          \
        if (!CountIs(argc, 2, name)) return;                                           \
        BackgroundElementData* d = ArgData(args);                                      \
        if (!d) return;                                                                \
        statement;                                                                     \
    }

// In each setter the statement runs only once the record is found, so argument 1 is not read for a
// missing element. The values go straight into the record: the index set by F_Index is where the
// next BackgroundElement_Step starts, and F_Speed sets the speed it uses. F_Blend keeps the bits
// of a signed number, so -1 is stored as 4294967295.
BACKGROUND_SETTER(F_Visible, "layer_background_visible", d->visible = Arg_GetBool(args, 1))
BACKGROUND_SETTER(F_HTiled, "layer_background_htiled", d->htiled = Arg_GetBool(args, 1))
BACKGROUND_SETTER(F_VTiled, "layer_background_vtiled", d->vtiled = Arg_GetBool(args, 1))
BACKGROUND_SETTER(F_Stretch, "layer_background_stretch", d->stretch = Arg_GetBool(args, 1))
BACKGROUND_SETTER(F_XScale, "layer_background_xscale", d->xscale = Arg_GetFloat(args, 1))
BACKGROUND_SETTER(F_YScale, "layer_background_yscale", d->yscale = Arg_GetFloat(args, 1))
BACKGROUND_SETTER(F_Blend, "layer_background_blend", d->blend = static_cast<uint32_t>(Arg_GetInt32(args, 1)))
BACKGROUND_SETTER(F_Alpha, "layer_background_alpha", d->alpha = Arg_GetFloat(args, 1))
BACKGROUND_SETTER(F_Index, "layer_background_index", d->imageIndex = Arg_GetFloat(args, 1))
BACKGROUND_SETTER(F_Speed, "layer_background_speed", d->imageSpeed = Arg_GetFloat(args, 1))
// Also registered as layer_background_change, reporting with this name.
BACKGROUND_SETTER(F_Sprite, "layer_background_sprite", d->sprite = Arg_GetInt32(args, 1))

#undef BACKGROUND_SETTER

// Getters: (element); the missing value when there is no background data.
#define BACKGROUND_GETTER(routine, name, missing, value)                             \
    void routine(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) { \
        result.SetReal(-1.0);                                                          \
        if (!CountIs(argc, 1, name)) return;                                           \
        result.SetReal(missing);                                                       \
        const BackgroundElementData* d = ArgData(args);                                \
        if (!d) return;                                                                \
        result.SetReal(value);                                                         \
    }

BACKGROUND_GETTER(F_GetVisible, "layer_background_get_visible", 1.0, d->visible ? 1.0 : 0.0)
BACKGROUND_GETTER(F_GetHTiled, "layer_background_get_htiled", 0.0, d->htiled ? 1.0 : 0.0)
BACKGROUND_GETTER(F_GetVTiled, "layer_background_get_vtiled", 0.0, d->vtiled ? 1.0 : 0.0)
BACKGROUND_GETTER(F_GetStretch, "layer_background_get_stretch", 0.0, d->stretch ? 1.0 : 0.0)
BACKGROUND_GETTER(F_GetXScale, "layer_background_get_xscale", 1.0, d->xscale)
BACKGROUND_GETTER(F_GetYScale, "layer_background_get_yscale", 1.0, d->yscale)
BACKGROUND_GETTER(F_GetBlend, "layer_background_get_blend", 0.0, SignedNumber(d->blend))
BACKGROUND_GETTER(F_GetAlpha, "layer_background_get_alpha", 0.0, d->alpha)
BACKGROUND_GETTER(F_GetIndex, "layer_background_get_index", -1.0, d->imageIndex)
BACKGROUND_GETTER(F_GetSpeed, "layer_background_get_speed", 0.0, d->imageSpeed)
BACKGROUND_GETTER(F_GetSprite, "layer_background_get_sprite", -1.0, d->sprite)

#undef BACKGROUND_GETTER

}  // namespace

// The number given with each name has to agree with the count its routine checks through CountIs:
// 2 for setters, 1 for getters. A mismatch would let a call through here that the routine then
// refuses with -1.
void BackgroundElements_RegisterBuiltins() {
    Function_Add("layer_background_get_id", F_GetId, 1);
    Function_Add("layer_background_exists", F_Exists, 2);
    Function_Add("layer_background_create", F_Create, 2);
    Function_Add("layer_background_destroy", F_Destroy, 1);
    Function_Add("layer_background_visible", F_Visible, 2);
    Function_Add("layer_background_change", F_Sprite, 2);
    Function_Add("layer_background_sprite", F_Sprite, 2);
    Function_Add("layer_background_htiled", F_HTiled, 2);
    Function_Add("layer_background_vtiled", F_VTiled, 2);
    Function_Add("layer_background_stretch", F_Stretch, 2);
    Function_Add("layer_background_xscale", F_XScale, 2);
    Function_Add("layer_background_yscale", F_YScale, 2);
    Function_Add("layer_background_blend", F_Blend, 2);
    Function_Add("layer_background_alpha", F_Alpha, 2);
    Function_Add("layer_background_index", F_Index, 2);
    Function_Add("layer_background_speed", F_Speed, 2);
    // A getter's answer for a missing element can equal a real value: an unknown id reads as
    // visible 1, alpha 0 and x scale 1. A wrong argument count gives -1 instead, since that check
    // comes before the missing value is set.
    Function_Add("layer_background_get_visible", F_GetVisible, 1);
    Function_Add("layer_background_get_sprite", F_GetSprite, 1);
    Function_Add("layer_background_get_htiled", F_GetHTiled, 1);
    Function_Add("layer_background_get_vtiled", F_GetVTiled, 1);
    Function_Add("layer_background_get_stretch", F_GetStretch, 1);
    Function_Add("layer_background_get_xscale", F_GetXScale, 1);
    Function_Add("layer_background_get_yscale", F_GetYScale, 1);
    Function_Add("layer_background_get_blend", F_GetBlend, 1);
    Function_Add("layer_background_get_alpha", F_GetAlpha, 1);
    Function_Add("layer_background_get_index", F_GetIndex, 1);
    Function_Add("layer_background_get_speed", F_GetSpeed, 1);
}
