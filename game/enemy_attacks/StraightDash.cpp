// Attack type 11: straight dash. The enemy charges along its heading and
// hurts every player it runs into until a wall is ahead; then it creeps up
// to the wall and roams off on a new heading.
#include <cmath>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace straight_dash {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kLevelObject = game::object::o_LevelObject;  // every wall and block
constexpr double kCryA = game::sound::snd_straight_dash_cry_a, kCryB = game::sound::snd_straight_dash_cry_b,
                 kHitSound = game::sound::snd_straight_dash_hit;

inline bool Blocked(CInstance* self, CInstance* other, double x, double y) {
    return script::Truth(script::BuiltinReal(self, other, builtin::place_meeting, x, y, kLevelObject));
}

// Up against the wall a pixel at a time, then roaming on a new heading.
inline void HitWall(CInstance* self, CInstance* other, double speed, double dir) {
    using namespace script;
    const double ux = BuiltinReal(self, other, builtin::lengthdir_x, 1, dir);
    const double uy = BuiltinReal(self, other, builtin::lengthdir_y, 1, dir);
    for (double i = std::floor(speed); Ge(i, 0); --i) {
        const double x = Get(self, var::x) + ux, y = Get(self, var::y) + uy;
        if (Blocked(self, other, x, y)) continue;
        Set(self, var::x, x);
        Set(self, var::y, y);
    }
    Set(self, var::dir, BuiltinReal(self, other, builtin::irandom, 360));
    Set(self, var::attack_now, 0);
    Set(self, var::attack_wait, 1);
    Set(self, var::state, game::row::EnemyRoamState);
    Set(self, var::sprite_index, Get(self, var::walk));
    Set(self, var::image_index, 0);
}

// Every player the enemy now overlaps who can be hurt takes the dash's hit.
inline void HitPlayers(CInstance* self, CInstance* other) {
    using namespace script;
    CInstance* enemy = self;
    CInstance* in = self;
    CInstance* out = other;
    With(in, out, kPlayer, [&] {
        if (!Truth(BuiltinReal(in, enemy, builtin::place_meeting, Get(in, var::x), Get(in, var::y),
                               double(enemy->id))))
            return;
        if (!Gt(Get(in, var::player_lives), 0) || !Eq(Get(in, var::invincible), 0)) return;
        enemy_attacks::StrikePlayer(in, enemy, in, enemy, Get(enemy, var::dir) + 180);
        Value r;
        settings::PlayNewSound(in, enemy, r, {.sound = kHitSound, .priority = 12, .pitch = -1});
        SetGlobal(var::ss_amp, 3);
        SetGlobal(var::ss_f, 0.2);
    });
}

}  // namespace straight_dash

namespace enemy_attacks {

void StraightDash(CInstance* self, CInstance* other, AttackStep& s) {
    using namespace script;
    using namespace straight_dash;
    if (Eq(Get(self, var::attack_wait), 1)) {
        Set(self, var::attack_wait, 0);
        Set(self, var::sprite_index, Get(self, var::attack_go));
        Set(self, var::delta_image_speed, Get(self, var::enemy_img_attack_spd));
        Set(self, var::image_index, 0);
        Set(self, var::attack_now, 1);
        Value r;
        settings::PlaySound(
            self, other, r,
            {.sound = BuiltinReal(self, other, builtin::choose, kCryA, kCryB), .priority = 15, .loop = 0, .pitch = -1});
    }
    if (!Eq(Get(self, var::attack_now), 1)) return;
    const double speed = Get(self, var::enemy_attack_spd) * Get(self, var::slow_down_mp) * Get(self, var::mud_mp) * s.dtr;
    const double dir = Get(self, var::dir);
    const double hx = BuiltinReal(self, other, builtin::lengthdir_x, speed, dir);
    const double hy = BuiltinReal(self, other, builtin::lengthdir_y, speed, dir);
    const double x = Get(self, var::x), y = Get(self, var::y);
    if (Blocked(self, other, x + hx, y + hy)) return HitWall(self, other, speed, dir);
    Set(self, var::x, x + hx);
    Set(self, var::y, y + hy);
    HitPlayers(self, other);
}

}  // namespace enemy_attacks
