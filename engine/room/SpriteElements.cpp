// Sprite layer elements: the animation step and the layer_sprite_* built-ins.
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/room/ElementBuiltinSupport.h"
#include "engine/room/LayerElements.h"
#include "engine/room/LayerResources.h"

using namespace element_builtins;

// Moves one sprite element's animation on by a single step. Only imageIndex is written; the speed
// and its type are read from the element, and the frame count is looked up again on each call, so
// a sprite swapped in by layer_sprite_change counts from the next step. A null element is ignored.
void SpriteElement_Step(SpriteElement* element) {
    if (!element) return;
    element->imageIndex = LayerImage_Advance(element->imageIndex, element->imageSpeed, element->speedType,
                                             Layer_GameSpeed(), LayerSprite_FrameCount(element->sprite));
}

namespace {

// Resolves the script's first argument to a sprite element of the target room, for the setters and
// getters below. The result can be null, so both macros test it before touching a field.
SpriteElement* ArgSprite(const ScriptValue* args) {
    return ArgElementOf<SpriteElement>(Layer_TargetRoom(), args, 0, kLayerElementSprite);
}

// Arguments are layer, x, y, sprite. The result is set to -1 before anything can fail, so a wrong
// argument count or an unknown layer returns -1 without further work.
void F_Create(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 4, "layer_sprite_create")) return;
    Room* room = Layer_TargetRoom();
    RoomLayer* layer = ArgLayer(room, args, 0);
    if (!layer) {
        Console_Debug()->Output("layer_sprite_create() - could not find specified layer in current room\n");
        return;
    }
    // Allocated only once the layer is known, so the early returns above have no element to give
    // back.
    SpriteElement* element = SpriteElement_Alloc();
    element->sprite = Arg_GetInt32(args, 3);
    element->x = Arg_GetFloat(args, 1);
    element->y = Arg_GetFloat(args, 2);
    // The last argument is true only when the target room is also the running one; a script may be
    // aiming at a different room. What the call returns becomes the script's result.
    result.SetReal(Layer_AddElement(room, layer, element, room == CurrentRoom));
}

// The result stays -1 whether or not an element was destroyed, so a script can't learn the outcome
// from it.
void F_Destroy(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, "layer_sprite_destroy")) return;
    DestroyElementArg(Layer_TargetRoom(), args);
}

// Answers 0 rather than -1 on every failure, a wrong argument count included. The search covers
// just the given layer: a sprite element living on another layer gives 0.
void F_Exists(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 2, "layer_sprite_exists")) return;
    RoomLayer* layer = ArgLayer(Layer_TargetRoom(), args, 0);
    if (!layer) return;
    LayerElement* e = Layer_FindElementById(layer, Arg_GetInt32(args, 1));
    // The lookup goes by id alone, so the kind has to be checked as well; an element of another
    // kind counts as not existing.
    if (e && e->kind == kLayerElementSprite) result.SetReal(1.0);
}

void F_GetId(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 2, "layer_sprite_get_id")) return;
    RoomLayer* layer = ArgLayer(Layer_TargetRoom(), args, 0);
    if (!layer) return;
    // Only the first element of that name counts.
    LayerElement* e = Layer_FindElementByName(layer, Arg_GetString(args, 1));
    // When the first match is of another kind the answer is -1, even if a sprite element of the
    // same name comes after it.
    if (e && e->kind == kLayerElementSprite) result.SetReal(e->id);
}

// Builds a two-argument setter. The statement is pasted in after the null test and may use e and
// args; a comma in it must sit inside parentheses, or the preprocessor splits it into an extra
// macro argument. The result is -1 on success too.
#define SPRITE_SETTER(routine, name, statement)                                                 \
    void routine(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) { \
        result.SetReal(-1.0);                                                                 \
        if (!CountIs(argc, 2, name)) return;                                                  \
        SpriteElement* e = ArgSprite(args);                                                   \
        if (!e) return;                                                                       \
        statement;                                                                            \
    }

// Only the sprite changes: an element at imageIndex 5 still holds 5 until the next animation step
// or a layer_sprite_index call.
SPRITE_SETTER(F_Change, "layer_sprite_change", e->sprite = Arg_GetInt32(args, 1))
SPRITE_SETTER(F_Index, "layer_sprite_index", e->imageIndex = Arg_GetFloat(args, 1))
SPRITE_SETTER(F_Speed, "layer_sprite_speed", e->imageSpeed = Arg_GetFloat(args, 1))
SPRITE_SETTER(F_XScale, "layer_sprite_xscale", e->xscale = Arg_GetFloat(args, 1))
SPRITE_SETTER(F_YScale, "layer_sprite_yscale", e->yscale = Arg_GetFloat(args, 1))
SPRITE_SETTER(F_Angle, "layer_sprite_angle", e->angle = Arg_GetFloat(args, 1))
SPRITE_SETTER(F_Blend, "layer_sprite_blend", e->blend = static_cast<uint32_t>(Arg_GetInt32(args, 1)))
SPRITE_SETTER(F_Alpha, "layer_sprite_alpha", e->alpha = Arg_GetFloat(args, 1))
SPRITE_SETTER(F_X, "layer_sprite_x", e->x = Arg_GetFloat(args, 1))
SPRITE_SETTER(F_Y, "layer_sprite_y", e->y = Arg_GetFloat(args, 1))

#undef SPRITE_SETTER

#define SPRITE_GETTER(routine, name, missing, value)                                            \
    void routine(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) { \
        result.SetReal(-1.0);                                                                 \
        if (!CountIs(argc, 1, name)) return;                                                  \
        result.SetReal(missing);                                                              \
        const SpriteElement* e = ArgSprite(args);                                             \
        if (!e) return;                                                                       \
        result.SetReal(value);                                                                \
    }

SPRITE_GETTER(F_GetSprite, "layer_sprite_get_sprite", -1.0, e->sprite)
SPRITE_GETTER(F_GetIndex, "layer_sprite_get_index", -1.0, e->imageIndex)
SPRITE_GETTER(F_GetSpeed, "layer_sprite_get_speed", 0.0, e->imageSpeed)
SPRITE_GETTER(F_GetXScale, "layer_sprite_get_xscale", 1.0, e->xscale)
SPRITE_GETTER(F_GetYScale, "layer_sprite_get_yscale", 1.0, e->yscale)
SPRITE_GETTER(F_GetAngle, "layer_sprite_get_angle", 0.0, e->angle)
SPRITE_GETTER(F_GetBlend, "layer_sprite_get_blend", 0.0, UnsignedNumber(e->blend))
SPRITE_GETTER(F_GetAlpha, "layer_sprite_get_alpha", 0.0, e->alpha)
SPRITE_GETTER(F_GetX, "layer_sprite_get_x", 0.0, e->x)
SPRITE_GETTER(F_GetY, "layer_sprite_get_y", 0.0, e->y)

#undef SPRITE_GETTER

}  // namespace

// The number given with each name repeats the count its routine tests through CountIs, so the two
// must be changed together.
void SpriteElements_RegisterBuiltins() {
    Function_Add("layer_sprite_get_id", F_GetId, 2);
    Function_Add("layer_sprite_exists", F_Exists, 2);
    Function_Add("layer_sprite_create", F_Create, 4);
    Function_Add("layer_sprite_destroy", F_Destroy, 1);
    Function_Add("layer_sprite_change", F_Change, 2);
    Function_Add("layer_sprite_index", F_Index, 2);
    Function_Add("layer_sprite_speed", F_Speed, 2);
    Function_Add("layer_sprite_xscale", F_XScale, 2);
    Function_Add("layer_sprite_yscale", F_YScale, 2);
    Function_Add("layer_sprite_angle", F_Angle, 2);
    // The blend value is kept as 32 unsigned bits: a script's -1 is stored as 0xFFFFFFFF.
    Function_Add("layer_sprite_blend", F_Blend, 2);
    Function_Add("layer_sprite_alpha", F_Alpha, 2);
    Function_Add("layer_sprite_x", F_X, 2);
    Function_Add("layer_sprite_y", F_Y, 2);
    // The getters fail in two ways: a wrong argument count gives -1, while an element that isn't
    // found gives the getter's own default, which is 1 for the scales, -1 for sprite and index,
    // and 0 for the rest.
    Function_Add("layer_sprite_get_sprite", F_GetSprite, 1);
    Function_Add("layer_sprite_get_index", F_GetIndex, 1);
    Function_Add("layer_sprite_get_speed", F_GetSpeed, 1);
    Function_Add("layer_sprite_get_xscale", F_GetXScale, 1);
    Function_Add("layer_sprite_get_yscale", F_GetYScale, 1);
    Function_Add("layer_sprite_get_angle", F_GetAngle, 1);
    Function_Add("layer_sprite_get_blend", F_GetBlend, 1);
    Function_Add("layer_sprite_get_alpha", F_GetAlpha, 1);
    Function_Add("layer_sprite_get_x", F_GetX, 1);
    Function_Add("layer_sprite_get_y", F_GetY, 1);
}
