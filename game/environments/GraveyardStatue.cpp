// The graveyard's fire statue and its flame. The one statue the generator
// marks frees a ghost on a free cell beside it when an attack asks while the
// ghost is at home and the last release has cooled down; the flame shows the
// ghost's state (burning at home, going out once it is out, lit again when it
// is back and the cooldown is over). Every other statue only pauses.
#include <cmath>
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/common/LevelGenerator.h"

namespace graveyard_statue {

using namespace script;
namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kFire = game::object::o_graveyard_ghost_statue_fire;
constexpr int32_t kGhost = game::object::o_graveyard_ghost;
constexpr double kLighting = game::sprite::spr_121, kGoingOut = game::sprite::spr_122, kBurning = game::sprite::spr_123;
constexpr double kFlameSpeed = 0.15;
constexpr double kRestFrame = 4;
constexpr double kReleaseSound = game::sound::snd_6, kSoundPriority = 15;
constexpr double kCooldownSeconds = 8;
// One full turn round the statue's cell: past that every neighbour is blocked.
constexpr int32_t kCellTries = 8;

inline bool Alive(CInstance* self, CInstance* other, double id) { return effect_common::Live(self, other, id); }

// A sum as the cell search takes it: truncated to a whole number, then
// divided by 16 toward zero.
inline double CellOf(double sum) { return double(int64_t(std::trunc(sum)) / 16); }

// The first free cell from first_dir on, turning by 45 degrees; first_dir
// keeps the turned value. False when none of the eight is free (or there is
// no grid to ask).
inline bool FindFreeCell(CInstance* self, CInstance* other, Frame& frame, double& cx, double& cy) {
    Value number;
    if (!level_generator::Number(self, other, var::enemy_grid, number)) return false;
    const double grid = number.Real();
    const double x = Get(self, var::x), y = Get(self, var::y);
    for (int32_t tries = 0; tries < kCellTries; ++tries) {
        frame.Line(5);
        const double dir = Get(self, var::first_dir);
        cx = CellOf(x - 24 + BuiltinReal(self, other, builtin::lengthdir_x, 16, dir));
        cy = CellOf(y - 24 + BuiltinReal(self, other, builtin::lengthdir_y, 16, dir));
        if (Eq(BuiltinReal(self, other, builtin::mp_grid_get_cell, grid, cx, cy), 0)) return true;
        Set(self, var::first_dir, dir + 45);
    }
    return false;
}

inline void Release(CInstance* self, CInstance* other, Frame& frame) {
    Value r;
    frame.Line(4);
    Set(self, var::release_ghost, 0);
    Set(self, var::ghost_away, 1);
    double cx = 0, cy = 0;
    if (FindFreeCell(self, other, frame, cx, cy)) {
        frame.Line(6);
        const double ghost = BuiltinReal(self, other, builtin::instance_create_depth, cx * 16 + 40, cy * 16 + 40, 0,
                                         kGhost);
        Set(self, var::ghost, ghost);
        SetOf(int32_t(ghost), var::attack_x, Get(self, var::attack_x));
        SetOf(int32_t(ghost), var::attack_y, Get(self, var::attack_y));
        SetOf(int32_t(ghost), var::statue_id, double(self->id));
    }
    frame.Line(7);
    Set(self, var::delta_alarm, Seconds(kCooldownSeconds), 0);
    Set(self, var::alarm_ended, 0);
    frame.Line(8);
    settings::PlaySound(self, other, r, {.sound = kReleaseSound, .priority = kSoundPriority, .loop = 0, .pitch = -1});
}

inline void Light(int32_t fire) {
    SetOf(fire, var::sprite_index, kLighting);
    SetOf(fire, var::delta_image_speed, kFlameSpeed);
    SetOf(fire, var::image_index, 0);
}

}  // namespace graveyard_statue

ScriptValue* tsl_Script_GraveyardStatue01Create(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    using namespace graveyard_statue;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame, 1);
    frame.Line(3);
    Set(self, var::with_ghost, level_generator::NumberOr(self, other, var::graveyard_with_ghost, 0));
    frame.Line(4);
    for (const VariableRefEntry* v : {&var::release_ghost, &var::ghost_away, &var::first_dir, &var::attack_x,
                                      &var::attack_y})
        Set(self, *v, 0);
    Set(self, var::alarm_ended, 1);
    frame.Line(5);
    if (Eq(Get(self, var::with_ghost), 1)) {
        const double fire = BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                        Get(self, var::y) - 9, Get(self, var::depth) - 1, kFire);
        Set(self, var::fire, fire);
        SetOf(int32_t(fire), var::sprite_index, kLighting);
        SetOf(int32_t(fire), var::delta_image_speed, kFlameSpeed);
        SetOf(int32_t(fire), var::statue_id, double(self->id));
    }
    return result;
}

ScriptValue* tsl_Script_GraveyardStatue01(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    using namespace graveyard_statue;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    if (Ne(Get(self, var::with_ghost), 1)) return result;
    if (Eq(Get(self, var::release_ghost), 1) && Eq(Get(self, var::alarm_ended), 1)) {
        Release(self, other, frame);
        return result;
    }
    frame.Line(9);
    // The flame is only relit once it has gone out; a burning one keeps burning.
    const double fire = Get(self, var::fire);
    if (Eq(Get(self, var::ghost_away), 0) && Alive(self, other, fire) &&
        Eq(GetOf(int32_t(fire), var::sprite_index), kGoingOut) && Eq(Get(self, var::alarm_ended), 1))
        Light(int32_t(fire));
    return result;
}

ScriptValue* tsl_Script_GraveyardStatue01Alarm0(CInstance* self, CInstance*, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::alarm_ended, 1);
    frame.Line(2);
    // A request that came in while cooling down is dropped, not kept for later.
    Set(self, var::release_ghost, 0);
    return result;
}

ScriptValue* tsl_Script_GraveyardStatue01FireCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::statue_id, double(self->id));
    return result;
}

ScriptValue* tsl_Script_GraveyardStatue01FireEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    using namespace graveyard_statue;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // A flame made on its own names no statue, or itself: it has no ghost to show.
    const double statue = ReadReal(self, var::statue_id.slot);
    CInstance* owner = Alive(self, other, statue) ? InstanceHash::Find(int32_t(statue)) : nullptr;
    if (!owner || Ne(ReadReal(owner, var::with_ghost.slot), 1)) return result;
    // Each test reads the sprite again: a flame lit up while its ghost is
    // already out goes on to going out in this same end.
    frame.Line(2);
    if (Eq(Get(self, var::sprite_index), kLighting)) {
        Set(self, var::sprite_index, kBurning);
        Set(self, var::delta_image_speed, kFlameSpeed);
        Set(self, var::image_index, 0);
    }
    frame.Line(3);
    if (Eq(Get(self, var::sprite_index), kGoingOut)) {
        Set(self, var::delta_image_speed, 0);
        Set(self, var::image_index, kRestFrame);
    }
    frame.Line(4);
    if (Eq(Get(self, var::sprite_index), kBurning) && Eq(ReadReal(owner, var::ghost_away.slot), 1)) {
        Set(self, var::sprite_index, kGoingOut);
        Set(self, var::delta_image_speed, kFlameSpeed);
        Set(self, var::image_index, 0);
    }
    return result;
}
