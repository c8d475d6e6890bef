// The enemy's alarm 7, the end of the wait before an attack: most kinds
// switch to their attack animation and let the attack state strike; kind 8
// takes a later firing as leave to vanish, kind 21 uses it as its charge
// timer, kind 23 launches its tongue and kind 26 strikes only if it is still
// winding up.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EnemyAttackTarget.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace enemies_alarm7 {

constexpr int32_t kHoaxTongue = game::object::o_hoax_tongue;
constexpr double kTongueSounds[2] = {game::sound::snd_enemy_alarm7_tongue_1, game::sound::snd_enemy_alarm7_tongue_2};

// The attack animation from its first frame, and the strike under way.
inline void StartAttack(CInstance* self) {
    using namespace script;
    namespace var = game::var;
    Set(self, var::attack_now, 1);
    Set(self, var::sprite_index, Get(self, var::attack_go));
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, Get(self, var::enemy_img_attack_spd));
}

// Kind 21: charge when the level is under way and it is not attacking
// already; the next charge comes one to two charge times later either way.
inline void Charge(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    namespace var = game::var;
    frame.Line(4);
    if (Eq(GetGlobal(var::free_enemies), 1) && Eq(GetGlobal(var::levelend), 0) &&
        Ne(Get(self, var::state), game::row::EnemyAttackState)) {
        Set(self, var::state, game::row::EnemyAttackState);
        Set(self, var::attack_wait, 1);
    }
    frame.Line(5);
    const double spread = BuiltinReal(self, other, game::builtin::random_range, 1, 2);
    Set(self, var::delta_alarm, QfSpeed() * Get(self, var::charge_time) * spread, 7);
}

// A target gone since the movement state chose it is not read: the attack
// ends as a hit would end it, with no tongue out yet, and the enemy roams
// with none. -1 names the enemy itself.
inline bool TargetGone(CInstance* self, CInstance* other) {
    using namespace script;
    namespace var = game::var;
    return attack_target::DropIfGone(self, other, [self] {
        attack_target::Animate(self, Get(self, var::walk), Get(self, var::enemy_img_walk_spd));
    });
}

// Kind 23: a new tongue from the mouth toward the target, with a record of
// one point that the attack state grows.
inline void LaunchTongue(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Value r;
    if (TargetGone(self, other)) return;
    frame.Line(6);
    Set(self, var::attack_now, 1);
    Set(self, var::sprite_index, Get(self, var::attack_go));
    Set(self, var::image_index, 0);
    frame.Line(7);
    const double dest = Get(self, var::enemy_dest);
    const double tx = attack_target::X(self, dest), ty = attack_target::Y(self, dest);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double dir = BuiltinReal(self, other, builtin::point_direction, x, y - 6, tx, ty);
    Set(self, var::dir, dir);
    frame.Line(8);
    Set(self, var::image_xscale, Ge(dir, 90) && Lt(dir, 270) ? 1 : -1);
    frame.Line(9);
    const double xscale = Get(self, var::image_xscale);
    const double mouthX = x - xscale * 4, mouthY = y - 6;
    const double tongue = BuiltinReal(self, other, builtin::instance_create_depth,
                                      mouthX + BuiltinReal(self, other, builtin::lengthdir_x, 5, dir),
                                      mouthY + BuiltinReal(self, other, builtin::lengthdir_y, 5, dir),
                                      Get(self, var::depth) - 1, kHoaxTongue);
    Set(self, var::tongue_id, tongue);
    frame.Line(10);
    Set(self, var::tongue_dir, dir);
    const int32_t t = Real_ToInt32(tongue);
    SetOf(t, var::image_angle, dir);
    frame.Line(11);
    SetOf(t, var::start_x, mouthX);
    SetOf(t, var::start_y, mouthY);
    frame.Line(12);
    Set(self, var::tongue_parts, 0);
    Set(self, var::tongue_part, GetOf(t, var::x), Element(0, 0));
    Set(self, var::tongue_part, GetOf(t, var::y), Element(0, 1));
    frame.Line(13);
    CInstance* s = self;
    CInstance* o = other;
    With(s, o, t, [&] {
        const double parts = Get(o, var::tongue_parts);
        const int32_t p = Real_ToInt32(parts);
        Set(s, var::parts, parts);
        Set(s, var::part, Get(o, var::tongue_part, Element(p, 0)), Element(p, 0));
        Set(s, var::part, Get(o, var::tongue_part, Element(p, 1)), Element(p, 1));
    });
    frame.Line(14);
    const double sound = BuiltinReal(self, other, builtin::choose, kTongueSounds[0], kTongueSounds[1]);
    settings::PlaySound(self, other, r, {.sound = sound, .priority = 11, .loop = 0, .pitch = -1});
}

}  // namespace enemies_alarm7


ScriptValue* tsl_Script_EnemyAlarm7(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace enemies_alarm7;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // A dead or frozen enemy ignores it (and kind 21 then gets no next charge).
    if (!Gt(Get(self, var::enemy_lives), 0) || Gt(Get(self, var::freeze_time), 0)) return result;
    frame.Line(2);
    const double kind = Get(self, var::enemy_type);
    const bool windingUp = Eq(Get(self, var::attack_wait), 0) && Eq(Get(self, var::state), game::row::EnemyAttackState);
    if (Eq(kind, 8)) {
        frame.Line(3);
        if (Lt(Get(self, var::stage), 1)) {
            Set(self, var::sprite_index, Get(self, var::attack_go));
            Set(self, var::image_index, 0);
            Set(self, var::delta_image_speed, Get(self, var::enemy_img_attack_spd));
            Set(self, var::attack_now, 1);
            Set(self, var::stage, 1);
        } else {
            Set(self, var::can_disappear, 1);
        }
    } else if (Eq(kind, 21)) {
        Charge(self, other, frame);
    } else if (Eq(kind, 23)) {
        if (windingUp) LaunchTongue(self, other, frame);
    } else if (Eq(kind, 26)) {
        frame.Line(15);
        if (windingUp) StartAttack(self);
    } else {
        frame.Line(16);
        StartAttack(self);
    }
    return result;
}
