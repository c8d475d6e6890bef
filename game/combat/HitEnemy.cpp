// Damage to an enemy: the life taken (all of it for the chicken on a marked
// enemy), the shadow artefact's heal, death or hurt with the attacks that go
// on through a hit, the slacker's speed-ups, the knock-back, the splats and
// the dead bug's toll. The enemy's own step and states act on what is set.
#include "game/CombatCalls.h"
#include "game/combat/HitEnemyParts.h"

namespace combat_hit_enemy {

namespace var = game::var;
namespace builtin = game::builtin;

// Kinds whose attack goes on through a hit.
inline bool KeepsAttacking(double kind) {
    using script::Eq;
    return Eq(kind, 1) || Eq(kind, 5) || Eq(kind, 23) || Eq(kind, 28);
}

// A speed gains `by` only while it is above 0.
inline void SpeedUp(CInstance* self, const VariableRefEntry& v, double by) {
    const double s = script::Get(self, v);
    if (script::Gt(s, 0)) script::Set(self, v, s + by);
}

// At most five hits by the slacker speed an enemy up.
inline void SlackerPerk(CInstance* self) {
    using namespace script;
    const double count = Get(self, var::enemy_spd_add_count);
    if (!Lt(count, 5)) return;
    Set(self, var::enemy_spd_add_count, count + 1);
    SpeedUp(self, var::enemy_spd, 0.2);
    SpeedUp(self, var::enemy_roam_spd, 0.2);
    const double kind = Get(self, var::enemy_type);
    if (!Eq(kind, 11)) {
        SpeedUp(self, var::enemy_img_walk_spd, 0.025);
        SpeedUp(self, var::enemy_img_roam_spd, 0.025);
    }
    if (Eq(kind, 1) || Eq(kind, 5) || Eq(kind, 12)) {
        SpeedUp(self, var::enemy_attack_spd, 0.2);
        SpeedUp(self, var::enemy_img_attack_spd, 0.025);
    }
}

}  // namespace combat_hit_enemy

ScriptValue* tsl_Script_HitEnemy(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                 ScriptValue** args) {
    const combat::HitEnemyParams params(argc, args);
    using namespace script;
    using namespace combat_hit;
    using namespace combat_hit_enemy;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double damage = params.damage(), knock = params.knock(), fade = params.fade();
    const double dir = params.direction(), alarm = params.alarm_on();
    const double causer = Causer(self, other, params.attacker());
    CInstance* player = PlayerCauser(causer);
    bool hit = false;
    With(self, other, int32_t(params.enemy()), [&] {
        const bool damageable = Eq(Get(self, var::can_take_damage), 1);
        if (damageable) {
            frame.Line(2);
            const double lives = Get(self, var::enemy_lives);
            const double taken = Taken(self, player, lives, damage);
            Set(self, var::hitpoints, taken);
            frame.Line(3);
            const double heart = ShadowHeal(self, other, player);
            if (heart >= 0) {
                Set(self, var::enemy_lives, lives + taken);
                const double drift = BuiltinReal(self, other, builtin::lengthdir_x,
                                                 knock * Get(self, var::kickoff_factor) / 3, dir);
                SetOf(int32_t(heart), var::hp_x, drift);
            } else {
                Set(self, var::enemy_lives, lives - taken);
            }
            if (Le(Get(self, var::enemy_lives), 0)) {
                frame.Line(4);
                Set(self, var::state, kDieState);
                hit = true;
                CreditKill(self, other, causer);
            } else {
                frame.Line(5);
                Set(self, var::hit_frame_first, 1);
                if (KeepsAttacking(Get(self, var::enemy_type)) && Eq(Get(self, var::state), kAttackState) &&
                    Eq(Get(self, var::attack_now), 1)) {
                    if (Gt(Get(self, var::freeze_time), 0))
                        Set(self, var::state, kHitState);
                    else
                        Set(self, var::hit_on_attack, 1);
                } else {
                    Set(self, var::state, kHitState);
                }
                hit = true;
                Set(self, var::hit_by, causer);
            }
        }
        frame.Line(6);
        if (CauserHasSkin(player, 9)) SlackerPerk(self);
        frame.Line(7);
        const double onAttack = Get(self, var::hit_on_attack);
        if ((Eq(onAttack, 0) || (Eq(onAttack, 1) && Eq(Get(self, var::state), kDieState))) && Ne(knock, -1)) {
            Set(self, var::knockoff, knock * Get(self, var::kickoff_factor));
            Set(self, var::knockoff_fade, fade);
        }
        frame.Line(8);
        Set(self, var::knockoff_dir, dir);
        frame.Line(9);
        if (damageable) Set(self, var::damage_alarm_on, alarm);
        frame.Line(10);
        if (hit) Splats(self, other, true);
        frame.Line(11);
        if (Le(Get(self, var::enemy_lives), 0)) DeadBugToll(self, other, causer);
    });
    return result;
}
