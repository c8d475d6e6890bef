// Attack type 10: burrow and snap. The enemy travels underground in a
// straight line to just below where a player stood, surfaces there in a spray
// of dirt, snaps at every player it overlaps while it can itself be hurt, and
// sinks again; the animation end moves it from surfacing to sinking and then
// sends it running. A wall far from the goal makes it give up underground.
#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks_burrow_and_snap {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kDirtPart = game::object::o_snapper_dirt_part;
constexpr double kNoone = -4;
// The kind's own surfacing and sinking sprites (its attack_go and attack_nr).
constexpr double kSurfacing = game::sprite::s_burrowing_snapper_attack,
                 kSinking = game::sprite::s_burrowing_snapper_attack_wind_up;
constexpr double kSurfaceSound1 = game::sound::snd_burrow_and_snap_surface_1,
                 kSurfaceSound2 = game::sound::snd_burrow_and_snap_surface_2;
constexpr double kHardDifficulty = 2;
// The goal lies this far below the chosen player.
constexpr double kBelowPlayer = 8;
constexpr double kArrived = 4, kCloseEnough = 10;

// Stopped far from the goal (or nobody to go for): off again underground,
// still invulnerable.
inline void GiveUp(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::state, game::row::EnemyRunawayState);
    Set(self, var::delta_image_speed, Get(self, var::enemy_img_walk_spd));
    Set(self, var::sprite_index, Get(self, var::walk));
    Set(self, var::image_index, 0);
    Set(self, var::dir, BuiltinReal(self, other, builtin::irandom, 359));
    const double qf = GetGlobal(var::qf_speed);
    const bool hard = Eq(GetGlobal(var::difficulty), kHardDifficulty);
    const double spread = hard ? BuiltinReal(self, other, builtin::random_range, 0.3, 0.6)
                               : BuiltinReal(self, other, builtin::random_range, 0.5, 1);
    Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, qf * spread), 5);
    Set(self, var::runaway, 1);
    Set(self, var::dir_set, 1);
    Set(self, var::attack_wait, 1);
    Set(self, var::attack_now, 0);
    Set(self, var::attack_stage, 0);
}

// The nearest player, or the furthest when the nearest has no lives; noone
// when there is no player at all.
inline double Target(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    double p = BuiltinReal(self, other, builtin::instance_nearest, x, y, kPlayer);
    if (Eq(p, kNoone)) return kNoone;
    if (Le(GetOf(Real_ToInt32(p), var::player_lives), 0))
        p = BuiltinReal(self, other, builtin::instance_furthest, x, y, kPlayer);
    return p;
}

inline void Surface(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::attack_appear, 1);
    Set(self, var::sprite_index, Get(self, var::attack_go));
    Set(self, var::delta_image_speed, Get(self, var::enemy_img_attack_spd));
    Set(self, var::image_index, 0);
    const double parts = BuiltinReal(self, other, builtin::irandom_range, 8, 12);
    const double x = Get(self, var::x), y = Get(self, var::y), depth = Get(self, var::depth);
    for (double i = 0; Lt(i, parts); ++i) BuiltinReal(self, other, builtin::instance_create_depth, x, y, depth, kDirtPart);
    const double sound = BuiltinReal(self, other, builtin::choose, kSurfaceSound1, kSurfaceSound2);
    settings::PlayNewSound(self, other, {.sound = sound, .priority = 15, .pitch = -1});
}

inline void Travel(CInstance* self, CInstance* other, double dtr) {
    using namespace script;
    const double s = Get(self, var::enemy_attack_spd) * Get(self, var::slow_down_mp) * Get(self, var::mud_mp) * dtr;
    const double dir = Get(self, var::dir);
    const double mx = BuiltinReal(self, other, builtin::lengthdir_x, s, dir);
    const double my = BuiltinReal(self, other, builtin::lengthdir_y, s, dir);
    Set(self, var::move_check_x, mx);
    Set(self, var::move_check_y, my);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const bool wall = Truth(BuiltinReal(self, other, builtin::place_meeting, x + mx, y + my, kLevelObject));
    const double goal = BuiltinReal(self, other, builtin::point_distance, x, y, Get(self, var::a_start_x),
                                    Get(self, var::a_start_y));
    if (!wall && Gt(goal, kArrived)) {
        Set(self, var::x, x + mx);
        Set(self, var::y, y + my);
    } else if (Lt(goal, kCloseEnough)) {
        Surface(self, other);
    } else {
        GiveUp(self, other);
    }
}

// Every overlapping player still in the game takes the snap: the kind's full
// bite early in the sprite, a weak one from frame 6 on.
inline void Snap(CInstance* self, CInstance* other) {
    using namespace script;
    CInstance* enemy = self;
    CInstance* in = self;
    CInstance* out = other;
    const double id = double(enemy->id);
    Value name, sprite, r;
    Read(enemy, var::show_name.slot, *name);
    Read(enemy, var::show_sprite.slot, *sprite);
    With(in, out, kPlayer, [&] {
        const double px = Get(in, var::x), py = Get(in, var::y);
        if (!Truth(BuiltinReal(in, enemy, builtin::place_meeting, px, py, id))) return;
        if (!Gt(Get(in, var::player_lives), 0) || !Eq(Get(in, var::invincible), 0)) return;
        const bool strong = Lt(Get(enemy, var::image_index), 6);
        double damage = strong ? Get(enemy, var::enemy_damage) : 1;
        const double knock = strong ? Get(enemy, var::enemy_knockoff) : 2;
        const double fade = strong ? Get(enemy, var::enemy_knockoff_fade) : 0.1;
        const int32_t number = Real_ToInt32(Get(in, var::player_number));
        if (Eq(GetGlobal(var::artefact_death, number), 1) || Eq(Get(in, var::insta_death), 1)) damage = 999;
        const double toward =
            BuiltinReal(in, enemy, builtin::point_direction, px, py + 3, Get(enemy, var::x), Get(enemy, var::y));
        combat::HitPlayer(in, enemy, r,
                          {.target = double(in->id), .damage = damage, .knock = knock, .fade = fade,
                           .direction = toward, .cause = id, .killed_by_name = name, .killed_by_sprite = sprite,
                           .attacker = id});
        SetGlobal(var::ss_amp, 3);
        SetGlobal(var::ss_f, 0.2);
    });
}

inline void Shown(CInstance* self, double invincible, double shadowVisible, double stage) {
    using namespace script;
    Set(self, var::invincible, invincible);
    SetOf(Real_ToInt32(Get(self, var::enemy_shadow)), var::visible, shadowVisible);
    Set(self, var::attack_stage, stage);
}

}  // namespace enemy_attacks_burrow_and_snap

namespace enemy_attacks {

void BurrowAndSnap(CInstance* self, CInstance* other, AttackStep& s) {
    using namespace script;
    using namespace enemy_attacks_burrow_and_snap;
    if (Eq(Get(self, var::attack_wait), 1)) {
        Set(self, var::attack_wait, 0);
        Set(self, var::attack_now, 1);
        const double p = Target(self, other);
        if (Eq(p, kNoone)) {
            // Nobody to go for: given up as at a far wall.
            GiveUp(self, other);
            return;
        }
        Set(self, var::a_start_x, GetOf(Real_ToInt32(p), var::x));
        Set(self, var::a_start_y, GetOf(Real_ToInt32(p), var::y) + kBelowPlayer);
        Set(self, var::dir, BuiltinReal(self, other, builtin::point_direction, Get(self, var::x), Get(self, var::y),
                                        Get(self, var::a_start_x), Get(self, var::a_start_y)));
        Set(self, var::attack_appear, 0);
    }
    if (!Eq(Get(self, var::attack_now), 1)) return;
    if (Eq(Get(self, var::attack_appear), 0)) {
        Travel(self, other, s.dtr);
        return;
    }
    const double sprite = Get(self, var::sprite_index);
    if (Eq(sprite, kSurfacing)) {
        if (!Gt(Get(self, var::image_index), 2)) return;
        if (Eq(Get(self, var::attack_stage), 0)) Shown(self, 0, 1, 1);
        Snap(self, other);
    } else if (Eq(sprite, kSinking)) {
        if (Gt(Get(self, var::image_index), 0) && Le(Get(self, var::attack_stage), 1)) Shown(self, 1, 0, 2);
    }
}

}  // namespace enemy_attacks
