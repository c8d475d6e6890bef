// The part_* and effect_* built-ins. Each reads its arguments and calls one
// operation; the argument getters' type errors are the only errors raised
// here.
#include "engine/particle/ParticleBuiltins.h"

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/particle/ParticleDraw.h"
#include "engine/particle/ParticleEffects.h"
#include "engine/particle/ParticleLayers.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/room/Layers.h"

namespace {

using Args = ScriptValue*;

// The index counts from 0 and is not compared with the argument count here. Each handler therefore
// depends on its table row, whose last number is one more than the highest index the handler
// reads.
int32_t I(Args a, int n) { return Arg_GetInt32(a, n); }
// The value is read as a signed 32-bit integer and then reinterpreted, so the bit pattern
// survives: -1 becomes 0xFFFFFFFF. The handlers use it for packed colours.
uint32_t C(Args a, int n) { return static_cast<uint32_t>(Arg_GetInt32(a, n)); }
// Script reals are narrowed to single precision here, so a value such as 0.1 reaches the particle
// code only approximately.
float F(Args a, int n) { return Arg_GetFloat(a, n); }
bool B(Args a, int n) { return Arg_GetBool(a, n); }

// Types

void F_TypeCreate(ScriptValue& r, CInstance*, CInstance*, int, Args) { r.SetReal(ParticleType_Create()); }
// Handlers that leave the first parameter unnamed never write the result, so the script gets
// whatever the caller had placed there. Nor do they report whether the operation found its target;
// a script has to ask the matching exists function.
void F_TypeDestroy(ScriptValue&, CInstance*, CInstance*, int, Args a) { ParticleType_Destroy(I(a, 0)); }
// The answer is a real, 1.0 or 0.0, and not a value of boolean kind. The system and emitter exists
// functions answer the same way.
void F_TypeExists(ScriptValue& r, CInstance*, CInstance*, int, Args a) {
    r.SetReal(ParticleType_Exists(I(a, 0)) ? 1.0 : 0.0);
}
void F_TypeClear(ScriptValue&, CInstance*, CInstance*, int, Args a) { ParticleType_Clear(I(a, 0)); }
void F_TypeShape(ScriptValue&, CInstance*, CInstance*, int, Args a) { ParticleType_Shape(I(a, 0), I(a, 1)); }
// The getters run as arguments of one call, and C++ does not fix the order in which those are
// evaluated. When two script arguments have the wrong type, either error may be raised first; the
// same holds for every handler here that reads several arguments in one call.
void F_TypeSprite(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    ParticleType_Sprite(I(a, 0), I(a, 1), B(a, 2), B(a, 3), B(a, 4));
}
void F_TypeSize(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    ParticleType_Size(I(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4));
}
void F_TypeScale(ScriptValue&, CInstance*, CInstance*, int, Args a) { ParticleType_Scale(I(a, 0), F(a, 1), F(a, 2)); }
void F_TypeLife(ScriptValue&, CInstance*, CInstance*, int, Args a) { ParticleType_Life(I(a, 0), I(a, 1), I(a, 2)); }
void F_TypeStep(ScriptValue&, CInstance*, CInstance*, int, Args a) { ParticleType_Step(I(a, 0), I(a, 1), I(a, 2)); }
void F_TypeDeath(ScriptValue&, CInstance*, CInstance*, int, Args a) { ParticleType_Death(I(a, 0), I(a, 1), I(a, 2)); }
void F_TypeSpeed(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    ParticleType_Speed(I(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4));
}
void F_TypeDirection(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    ParticleType_Direction(I(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4));
}
// Unlike size, speed and direction, this takes a sixth argument, which is read as a boolean.
void F_TypeOrientation(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    ParticleType_Orientation(I(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), B(a, 5));
}
void F_TypeGravity(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    ParticleType_Gravity(I(a, 0), F(a, 1), F(a, 2));
}
// The two colours arrive packed, one integer each, while the RGB and HSV forms below take six
// separate integers.
void F_TypeColourMix(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    ParticleType_ColourMix(I(a, 0), C(a, 1), C(a, 2));
}
// The six components are passed on in script order without a range check or clamping at this
// level, so any limit has to be applied by the operation itself.
void F_TypeColourRGB(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    ParticleType_ColourRGB(I(a, 0), I(a, 1), I(a, 2), I(a, 3), I(a, 4), I(a, 5), I(a, 6));
}
void F_TypeColourHSV(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    ParticleType_ColourHSV(I(a, 0), I(a, 1), I(a, 2), I(a, 3), I(a, 4), I(a, 5), I(a, 6));
}
void F_TypeColour1(ScriptValue&, CInstance*, CInstance*, int, Args a) { ParticleType_Colour1(I(a, 0), C(a, 1)); }
void F_TypeColour2(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    ParticleType_Colour2(I(a, 0), C(a, 1), C(a, 2));
}
// Four script names lead here: the color3 and colour3 spellings and the two without a digit. A
// change to the argument order affects all of them.
void F_TypeColour3(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    ParticleType_Colour3(I(a, 0), C(a, 1), C(a, 2), C(a, 3));
}
void F_TypeAlpha1(ScriptValue&, CInstance*, CInstance*, int, Args a) { ParticleType_Alpha1(I(a, 0), F(a, 1)); }
void F_TypeAlpha2(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    ParticleType_Alpha2(I(a, 0), F(a, 1), F(a, 2));
}
void F_TypeAlpha3(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    ParticleType_Alpha3(I(a, 0), F(a, 1), F(a, 2), F(a, 3));
}
void F_TypeBlend(ScriptValue&, CInstance*, CInstance*, int, Args a) { ParticleType_Blend(I(a, 0), B(a, 1)); }

// Systems

void F_SystemCreate(ScriptValue& r, CInstance*, CInstance*, int, Args) { r.SetReal(ParticleSystem_Create(-1, true)); }
void F_SystemDestroy(ScriptValue&, CInstance*, CInstance*, int, Args a) { ParticleSystem_Destroy(I(a, 0)); }
void F_SystemExists(ScriptValue& r, CInstance*, CInstance*, int, Args a) {
    r.SetReal(ParticleSystem_Exists(I(a, 0)) ? 1.0 : 0.0);
}
void F_SystemClear(ScriptValue&, CInstance*, CInstance*, int, Args a) { ParticleSystem_Clear(I(a, 0)); }
void F_SystemDrawOrder(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    ParticleSystem_SetDrawOrder(I(a, 0), B(a, 1));
}
// The depth is narrowed to a float, which holds whole numbers exactly only up to 16777216; a depth
// of 16777217 arrives as 16777216.
void F_SystemDepth(ScriptValue&, CInstance*, CInstance*, int, Args a) { ParticleSystem_SetDepth(I(a, 0), F(a, 1)); }
void F_SystemPosition(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    ParticleSystem_SetPosition(I(a, 0), F(a, 1), F(a, 2));
}
void F_SystemAutoUpdate(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    ParticleSystem_SetAutomaticUpdate(I(a, 0), B(a, 1));
}
void F_SystemAutoDraw(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    ParticleSystem_SetAutomaticDraw(I(a, 0), B(a, 1));
}
// The call is made directly: the handler does not look at the setting made by
// part_system_automatic_update. The draw handler below likewise ignores the automatic draw
// setting.
void F_SystemUpdate(ScriptValue&, CInstance*, CInstance*, int, Args a) { ParticleSystem_Update(I(a, 0)); }
void F_SystemDrawIt(ScriptValue&, CInstance*, CInstance*, int, Args a) { ParticleSystem_Draw(I(a, 0)); }

// The layer an argument names: a string by name, anything else by id, both
// in the room the layer built-ins act on; -1 when there is none.
int32_t LayerArgument(Args a, int n) {
    Room* room = Layer_TargetRoom();
    if (room == nullptr) return -1;
    // The kind is tested before any getter runs, so a string is never read as a number. The string
    // "12" looks for a layer of that name, while the number 12 looks for that id.
    const RoomLayer* layer = a[n].Kind() == kKindString ? Room_FindLayerByName(room, Arg_GetString(a, n))
                                                        : Room_FindLayerById(room, I(a, n));
    // Returning -1 for "none" works only as long as real layer ids are not negative, since both
    // callers take any negative value as a missing layer.
    return layer != nullptr ? layer->id : -1;
}

void F_SystemCreateLayer(ScriptValue& r, CInstance*, CInstance*, int argc, Args a) {
    const int32_t layer = LayerArgument(a, 0);
    // With no such layer the script gets -1 and no system is created. The second argument has not
    // been read yet, so a wrong type there raises no error on this path.
    if (layer < 0) {
        r.SetReal(-1.0);
        return;
    }
    // Without the second argument the system belongs to the room.
    const bool persistent = argc >= 2 && B(a, 1);
    // F_SystemCreate calls the same operation with layer -1 and persistent true. A system made
    // here is persistent only when the script asks for it, so the defaults of the two functions
    // differ.
    r.SetReal(ParticleSystem_Create(layer, persistent));
}
void F_SystemGetLayer(ScriptValue& r, CInstance*, CInstance*, int, Args a) {
    r.SetReal(ParticleSystem_GetLayer(I(a, 0)));
}
void F_SystemLayer(ScriptValue& r, CInstance*, CInstance*, int, Args a) {
    // The result is -1 on both paths, so it does not tell the script whether the system was moved.
    r.SetReal(-1.0);
    const int32_t layer = LayerArgument(a, 1);
    // An unknown layer leaves the system where it is, and then the system id is not even read.
    if (layer >= 0) ParticleSystem_SetLayer(I(a, 0), layer);
}

// Particles

void F_ParticlesCreate(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    ParticleSystem_CreateParticles(I(a, 0), F(a, 1), F(a, 2), I(a, 3), I(a, 4));
}
// The colour sits at index 4, before the final integer, which therefore moves from index 4 in the
// plain form to index 5 here.
void F_ParticlesCreateColour(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    ParticleSystem_CreateParticlesColour(I(a, 0), F(a, 1), F(a, 2), I(a, 3), C(a, 4), I(a, 5));
}
void F_ParticlesClear(ScriptValue&, CInstance*, CInstance*, int, Args a) { ParticleSystem_ClearParticles(I(a, 0)); }
void F_ParticlesCount(ScriptValue& r, CInstance*, CInstance*, int, Args a) {
    r.SetReal(ParticleSystem_CountParticles(I(a, 0)));
}

// Emitters

void F_EmitterCreate(ScriptValue& r, CInstance*, CInstance*, int, Args a) { r.SetReal(ParticleEmitter_Create(I(a, 0))); }
// Functions for a single emitter take two integers, the system first and the emitter second.
// F_EmitterCreate and F_EmitterDestroyAll take just the system.
void F_EmitterDestroy(ScriptValue&, CInstance*, CInstance*, int, Args a) { ParticleEmitter_Destroy(I(a, 0), I(a, 1)); }
void F_EmitterDestroyAll(ScriptValue&, CInstance*, CInstance*, int, Args a) { ParticleEmitter_DestroyAll(I(a, 0)); }
void F_EmitterExists(ScriptValue& r, CInstance*, CInstance*, int, Args a) {
    r.SetReal(ParticleEmitter_Exists(I(a, 0), I(a, 1)) ? 1.0 : 0.0);
}
void F_EmitterClear(ScriptValue&, CInstance*, CInstance*, int, Args a) { ParticleEmitter_Clear(I(a, 0), I(a, 1)); }
// Indices 2 to 5 are read as floats, while 6 and 7 are integers, so any fraction in the last two
// is not passed on.
void F_EmitterRegion(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    ParticleEmitter_SetRegion(I(a, 0), I(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), I(a, 6), I(a, 7));
}
void F_EmitterBurst(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    ParticleEmitter_Burst(I(a, 0), I(a, 1), I(a, 2), I(a, 3));
}
void F_EmitterStream(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    ParticleEmitter_SetStream(I(a, 0), I(a, 1), I(a, 2), I(a, 3));
}

// Effects

void F_EffectBelow(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    Effect_Create(true, I(a, 0), F(a, 1), F(a, 2), I(a, 3), C(a, 4));
}
void F_EffectAbove(ScriptValue&, CInstance*, CInstance*, int, Args a) {
    Effect_Create(false, I(a, 0), F(a, 1), F(a, 2), I(a, 3), C(a, 4));
}
void F_EffectClear(ScriptValue&, CInstance*, CInstance*, int, Args) { Effect_Clear(); }

// Each row holds the script name, its handler and the argument count. Where a name contains a
// colour word, both spellings have a row with the same handler and count, and the two rows must
// stay in step.
constexpr BuiltinRow kTypeRows[] = {
    {"part_type_create", F_TypeCreate, 0},
    {"part_type_destroy", F_TypeDestroy, 1},
    {"part_type_exists", F_TypeExists, 1},
    {"part_type_clear", F_TypeClear, 1},
    {"part_type_shape", F_TypeShape, 2},
    {"part_type_sprite", F_TypeSprite, 5},
    {"part_type_size", F_TypeSize, 5},
    {"part_type_scale", F_TypeScale, 3},
    {"part_type_life", F_TypeLife, 3},
    {"part_type_step", F_TypeStep, 3},
    {"part_type_death", F_TypeDeath, 3},
    {"part_type_speed", F_TypeSpeed, 5},
    {"part_type_direction", F_TypeDirection, 5},
    {"part_type_orientation", F_TypeOrientation, 6},
    {"part_type_gravity", F_TypeGravity, 3},
    {"part_type_color_mix", F_TypeColourMix, 3},
    {"part_type_colour_mix", F_TypeColourMix, 3},
    {"part_type_color_rgb", F_TypeColourRGB, 7},
    {"part_type_colour_rgb", F_TypeColourRGB, 7},
    {"part_type_color_hsv", F_TypeColourHSV, 7},
    {"part_type_colour_hsv", F_TypeColourHSV, 7},
    {"part_type_color1", F_TypeColour1, 2},
    {"part_type_colour1", F_TypeColour1, 2},
    {"part_type_color2", F_TypeColour2, 3},
    {"part_type_colour2", F_TypeColour2, 3},
    {"part_type_color3", F_TypeColour3, 4},
    {"part_type_colour3", F_TypeColour3, 4},
    {"part_type_color", F_TypeColour3, 4},
    {"part_type_colour", F_TypeColour3, 4},
    {"part_type_alpha1", F_TypeAlpha1, 2},
    {"part_type_alpha2", F_TypeAlpha2, 3},
    {"part_type_alpha3", F_TypeAlpha3, 4},
    {"part_type_alpha", F_TypeAlpha3, 4},
    {"part_type_blend", F_TypeBlend, 2},
};

constexpr BuiltinRow kSystemRows[] = {
    {"part_system_create", F_SystemCreate, 0},
    {"part_system_destroy", F_SystemDestroy, 1},
    {"part_system_exists", F_SystemExists, 1},
    {"part_system_clear", F_SystemClear, 1},
    {"part_system_draw_order", F_SystemDrawOrder, 2},
    {"part_system_depth", F_SystemDepth, 2},
    {"part_system_position", F_SystemPosition, 3},
    {"part_system_automatic_update", F_SystemAutoUpdate, 2},
    {"part_system_automatic_draw", F_SystemAutoDraw, 2},
    {"part_system_update", F_SystemUpdate, 1},
    {"part_system_drawit", F_SystemDrawIt, 1},
};

// These rows have their own table so that they can be registered or left out as a group. The
// create row states two arguments, yet its handler checks argc and also copes with one.
constexpr BuiltinRow kLayerRows[] = {
    {"part_system_create_layer", F_SystemCreateLayer, 2},
    {"part_system_get_layer", F_SystemGetLayer, 1},
    {"part_system_layer", F_SystemLayer, 2},
};

// Emitter and effect functions share this table with the particle ones; none of them depends on
// the version mode.
constexpr BuiltinRow kParticleRows[] = {
    {"part_particles_create", F_ParticlesCreate, 5},
    {"part_particles_create_color", F_ParticlesCreateColour, 6},
    {"part_particles_create_colour", F_ParticlesCreateColour, 6},
    {"part_particles_clear", F_ParticlesClear, 1},
    {"part_particles_count", F_ParticlesCount, 1},
    {"part_emitter_create", F_EmitterCreate, 1},
    {"part_emitter_destroy", F_EmitterDestroy, 2},
    {"part_emitter_destroy_all", F_EmitterDestroyAll, 1},
    {"part_emitter_exists", F_EmitterExists, 2},
    {"part_emitter_clear", F_EmitterClear, 2},
    {"part_emitter_region", F_EmitterRegion, 8},
    {"part_emitter_burst", F_EmitterBurst, 4},
    {"part_emitter_stream", F_EmitterStream, 4},
    {"effect_create_below", F_EffectBelow, 5},
    {"effect_create_above", F_EffectAbove, 5},
    {"effect_clear", F_EffectClear, 0},
};

}  // namespace

void Function_Particle_Init() {
    Function_AddRows(kTypeRows);
    Function_AddRows(kSystemRows);
    // The mode is tested once, when this runs, so it must be settled beforehand. Setting it later
    // does not add the layer functions.
    if (Version2Mode) Function_AddRows(kLayerRows);
    Function_AddRows(kParticleRows);
}
