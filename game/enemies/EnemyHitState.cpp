// The state of an enemy that took a hit and lives on. All of its work is
// done on the first step after the hit: the hit animation from its start,
// the attack dropped, the way it will take afterwards, the ice block of a
// frozen enemy, the slowing skin, and each kind's clean-ups. Later steps do
// nothing: the knock-back and the animation end carry the state on.
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "game/enemies/EnemyStackLooks.h"

namespace enemies_hit_state {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kIceBlock = game::object::o_ice_melting;
constexpr double kNoone = -4;
constexpr double kDominator = 36;     // the weapon whose hits turn their target
constexpr double kSlowingSkin = 4;
constexpr double kHitImageSpeed = 0.15;

// The attacker when it is a player still there. An attacker gone by now
// (a hit from a shot that ended with it) counts as no attacker, so nothing
// reads a vanished instance.
inline bool PlayerAttacker(CInstance* self, CInstance* other, double hitBy) {
    using namespace script;
    if (Lt(hitBy, 0)) return false;
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, hitBy))) return false;
    return Eq(GetOf(static_cast<int32_t>(hitBy), var::object_index), kPlayer);
}

// An instance id that names a live instance (not noone, not gone).
inline bool Exists(CInstance* self, CInstance* other, double id) {
    return script::Ne(id, kNoone) && script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, id));
}

// The charge sound of kinds 15 and 21 stops with its instance.
inline void StopChargeSound(CInstance* self, CInstance* other) {
    using namespace script;
    const double sound = Get(self, var::fire_ready_sound);
    if (!Exists(self, other, sound)) return;
    With(self, other, static_cast<int32_t>(sound), [&] {
        Value r;
        Builtin(self, other, r, builtin::instance_destroy);
    });
    Set(self, var::fire_ready_sound, kNoone);
}

// Kind 24 loses a part of its stack at two thirds and at one third of its lives.
inline void ShrinkStack(CInstance* self) {
    using namespace script;
    const double lives = Get(self, var::enemy_lives), part = Get(self, var::stack_part_lives);
    if (Gt(lives, 2 * part)) return;
    const enemies::StackLook& look = Gt(lives, part) ? enemies::kTwoParts : enemies::kOnePart;
    enemies::WearStack(self, look);
    Set(self, var::sprite_index, look.hit);
}

}  // namespace enemies_hit_state

ScriptValue* tsl_Script_EnemyHitState(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace enemies_hit_state;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (Ne(Get(self, var::hit_frame_first), 1)) return result;
    frame.Line(1);
    Set(self, var::hit_frame_first, 0);
    frame.Line(2);
    Set(self, var::sprite_index, Get(self, var::hit));
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, kHitImageSpeed);
    frame.Line(3);
    Set(self, var::attack_now, 0);
    Set(self, var::attack_wait, 1);
    frame.Line(4);
    if (Eq(Get(self, var::have_gun), 1)) SetOf(static_cast<int32_t>(Get(self, var::enemy_gun)), var::visible, 0);
    frame.Line(5);
    const double hitBy = Get(self, var::hit_by);
    const bool byPlayer = PlayerAttacker(self, other, hitBy);
    const auto attacker = static_cast<int32_t>(hitBy);
    const double knockDir = Get(self, var::knockoff_dir);
    double after = knockDir;
    if (byPlayer && Eq(GetOf(attacker, var::gun), kDominator)) {
        const double toward = BuiltinReal(self, other, builtin::point_direction, Get(self, var::x), Get(self, var::y),
                                          GetOf(attacker, var::x), GetOf(attacker, var::y));
        const double diff = BuiltinReal(self, other, builtin::angle_difference, toward, knockDir);
        after = knockDir + 90 * BuiltinReal(self, other, builtin::sign, diff);
    }
    Set(self, var::knockoff_dir_old, after);
    const double kind = Get(self, var::enemy_type);
    frame.Line(6);
    if (Eq(kind, 12)) {
        const double sound = Get(self, var::creep_attack_sound);
        if (Exists(self, other, sound) && Gt(GetOf(static_cast<int32_t>(sound), var::loop_volume), 0))
            SetOf(static_cast<int32_t>(sound), var::loop_volume, 0);
    }
    frame.Line(7);
    const bool frozen = Gt(Get(self, var::freeze_time), 0);
    if (frozen && Eq(Get(self, var::visible), 1) && Eq(Get(self, var::ice_base), kNoone)) {
        const double ice = BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                       Get(self, var::y) + Get(self, var::ice_offest_y), Get(self, var::depth) - 1,
                                       kIceBlock);
        Set(self, var::ice_base, ice);
        SetOf(static_cast<int32_t>(ice), var::sprite_index, Get(self, var::ice_sprite));
        SetOf(static_cast<int32_t>(ice), var::image_speed, 0);
    }
    frame.Line(8);
    if (byPlayer && Eq(GetOf(attacker, var::skin), kSlowingSkin)) {
        Set(self, var::slow_down_time, 2 * QfSpeed());
        Set(self, var::slow_down_mp, 0.5);
    }
    frame.Line(9);
    Set(self, var::hit_by, -1);
    frame.Line(10);
    if (Eq(kind, 15)) {
        Set(self, var::show_guide, 0);
        Set(self, var::shot_delay, 1);
        const double half = BuiltinReal(self, other, builtin::round, Get(self, var::shot_delay_time) * 0.5);
        Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::max, 1, half), 8);
        StopChargeSound(self, other);
    } else if (Eq(kind, 21)) {
        StopChargeSound(self, other);
    } else if (Eq(kind, 23)) {
        // A tongue out stays out unless the hit found the enemy frozen.
        const double tongue = Get(self, var::tongue_id);
        if (frozen && Exists(self, other, tongue)) {
            Value r;
            Builtin(self, other, r, builtin::instance_destroy, tongue);
            Set(self, var::tongue_id, kNoone);
        }
    } else if (Eq(kind, 24)) {
        ShrinkStack(self);
    } else if (Eq(kind, 25)) {
        Set(self, var::delta_alarm, -1, 7);
        const double laser = Get(self, var::peep_laser);
        if (Exists(self, other, laser)) SetOf(static_cast<int32_t>(laser), var::disappear, 1);
    } else if (Eq(kind, 26)) {
        Set(self, var::delta_alarm, -1, 7);
    }
    return result;
}
