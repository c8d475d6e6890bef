// The lightning caster's strike: while it is on, the strike point creeps
// toward the target player with the lightning reaching to it, and hurts the
// players near it and the enemies it touches. It ends on a hit, when the
// target is lost from sight or of lives, or at the time-out of alarm 1;
// then the caster rests and may strike again after 1 to 2 seconds.
#include "game/CombatCalls.h"
#include "game/enemy_kinds/StaticEnemyStates.h"

namespace static_enemy_lightning_strike {

using namespace script;
namespace var = game::var;
namespace builtin = game::builtin;
using static_enemy_states::Call;
using static_enemy_states::Step;

constexpr double kCreep = 0.8;      // px a step
constexpr double kPlayerReach = 8;  // a player nearer than this is struck
constexpr double kEnemyReach = 5;   // the point's circle against enemies' hit boxes
constexpr double kSoundPriority = 13;

// Toward the one struck, turned about by 170 to 190 degrees.
inline double Knock(const Step& s, CInstance* enemy, CInstance* struck) {
    return Call(s, builtin::point_direction, Get(enemy, var::x), Get(enemy, var::y), Get(struck, var::x),
                Get(struck, var::y)) +
           Call(s, builtin::irandom_range, 170, 190);
}

// The point's circle meets the instance's hit box.
inline bool Touches(const Step& s, CInstance* in, double px, double py) {
    const double x = Get(in, var::x), y = Get(in, var::y);
    return Gt(Call(s, builtin::rectangle_in_circle, x + Get(in, var::x1), y + Get(in, var::y1), x + Get(in, var::x2),
                   y + Get(in, var::y2), px, py, kEnemyReach),
              0);
}

// Everyone the point reaches this step; whether anything was reached.
inline bool StrikeAround(const Step& s, double px, double py) {
    CInstance* enemy = s.self;
    bool struck = false;
    CInstance* in = s.self;
    CInstance* out = s.other;
    // The caster's name and picture go with a hit on a player: read at the first.
    Value name, sprite;
    bool named = false;
    const double id = double(enemy->id);
    const double damage = Get(enemy, var::enemy_damage), knockoff = Get(enemy, var::enemy_knockoff);
    const double fade = Get(enemy, var::enemy_knockoff_fade);
    With(in, out, static_enemy_states::kPlayer, [&] {
        const Step at{in, out, s.dtr};
        if (!Lt(Call(at, builtin::point_distance, Get(in, var::x), Get(in, var::y), px, py), kPlayerReach)) return;
        // Players using an ability, hurt, dying or winning are left alone.
        if (!Eq(Get(in, var::state), game::row::PlayerMoveState) || !Eq(Get(in, var::invincible), 0)) return;
        if (!named) {
            Read(enemy, var::show_name.slot, *name);
            Read(enemy, var::show_sprite.slot, *sprite);
            named = true;
        }
        Value r;
        combat::HitPlayer(in, out, r,
                          {.target = double(in->id), .damage = damage, .knock = knockoff, .fade = fade,
                           .direction = Knock(at, enemy, in), .cause = id, .killed_by_name = name,
                           .killed_by_sprite = sprite, .attacker = id});
        SetGlobal(var::ss_amp, 3);
        SetGlobal(var::ss_f, 0.2);
        struck = true;
        static_enemy_states::PlayNew(at, static_enemy_states::kLightningHitSound, kSoundPriority);
    });
    if (Truth(Call(s, builtin::instance_exists, static_enemy_states::kEnemy))) {
        With(in, out, static_enemy_states::kEnemy, [&] {
            const Step at{in, out, s.dtr};
            if (!Touches(at, in, px, py) || !Gt(Get(in, var::enemy_lives), 0) || !Eq(Get(in, var::invincible), 0))
                return;
            Value r;
            combat::HitEnemy(in, out, r,
                             {.enemy = double(in->id), .damage = damage, .knock = knockoff, .fade = fade,
                              .direction = Knock(at, enemy, in), .alarm_on = 0, .attacker = -1});
            struck = true;
        });
    }
    if (Truth(Call(s, builtin::instance_exists, static_enemy_states::kEnemyStatic))) {
        With(in, out, static_enemy_states::kEnemyStatic, [&] {
            const Step at{in, out, s.dtr};
            if (!Touches(at, in, px, py) || !Gt(Get(in, var::enemy_lives), 0) || !Eq(Get(in, var::invincible), 0))
                return;
            // Reaching its own caster ends the strike but does it no harm.
            if (in != enemy) {
                Value r;
                combat::HitStaticEnemy(in, out, r,
                                       {.enemy = double(in->id), .damage = damage, .splat = 1,
                                        .direction = Knock(at, enemy, in), .alarm_on = 0, .attacker = -1});
            }
            struck = true;
        });
    }
    return struck;
}

// The strike is over: the caster rests and the lightning goes out.
inline void EndStrike(const Step& s) {
    CInstance* self = s.self;
    Set(self, var::state, game::row::EnemyStaticIdleState);
    Set(self, var::sprite_index, Get(self, var::idle));
    Set(self, var::delta_image_speed, Get(self, var::enemy_img_idle_spd));
    Set(self, var::image_index, Call(s, builtin::irandom_range, 0, 3));
    Set(self, var::delta_alarm, Call(s, builtin::round, QfSpeed() * Call(s, builtin::random_range, 1, 2)), 0);
    const double lightning = Get(self, var::lightning);
    // A lightning that has gone is not read.
    if (static_enemy_states::Exists(s, lightning)) {
        const auto l = static_cast<int32_t>(lightning);
        SetOf(l, var::on, 0);
        if (Eq(GetOf(l, var::light_appeard), 0)) SetOf(l, var::still_appear, 1);
    }
    Set(self, var::attack_now, 0);
    Set(self, var::attack_end, 0);
}

}  // namespace static_enemy_lightning_strike

namespace static_enemy_states {

void AttackStrike(const Step& s) {
    using namespace static_enemy_lightning_strike;
    CInstance* self = s.self;
    if (Eq(Get(self, var::attack_now), 1)) {
        const double target = Get(self, var::enemy_dest);
        // A target that has gone is lost like one out of sight.
        if (Exists(s, target) && InSight(s, target) && Gt(GetOf(int32_t(target), var::player_lives), 0)) {
            const double ax = Get(self, var::attack_x), ay = Get(self, var::attack_y);
            const double dir = Call(s, builtin::point_direction, ax, ay, XOf(target), YOf(target));
            const double px = ax + Call(s, builtin::lengthdir_x, kCreep * s.dtr, dir);
            const double py = ay + Call(s, builtin::lengthdir_y, kCreep * s.dtr, dir);
            Set(self, var::attack_x, px);
            Set(self, var::attack_y, py);
            const auto lightning = static_cast<int32_t>(Get(self, var::lightning));
            SetOf(lightning, var::on, 1);
            SetOf(lightning, var::attack_x, px);
            SetOf(lightning, var::attack_y, py);
            if (StrikeAround(s, px, py)) {
                Set(self, var::attack_end, 1);
                Set(self, var::delta_alarm, -1, 1);
            }
        } else {
            Set(self, var::attack_end, 1);
            Set(self, var::delta_alarm, -1, 1);
        }
    }
    if (Eq(Get(self, var::attack_end), 1)) EndStrike(s);
}

}  // namespace static_enemy_states
