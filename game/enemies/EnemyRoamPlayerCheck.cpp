// The roam state's player check: which player the enemy could go for, and
// whether it leaves roaming to attack or to go to that player, or asks for a
// new roaming choice; it then paces the next check with alarm 1. Chances come
// from the engine's own generator, each drawn only where its test is reached.
#include "game/GameMediaRefs.h"
#include "game/enemies/EnemyRoamStateParts.h"

namespace enemies_roam_player_check {

using namespace script;
namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kHatch = game::object::o_hatch;
constexpr int32_t kLevelObject = game::object::o_LevelObject;  // the walls
constexpr double kNoPlayer = -1;
constexpr double kNoOne = -4;
constexpr double kHatchEscape = 100;  // pixels from the hatch that still send an enemy away

inline bool Dying(double player) {
    return Eq(GetOf(int32_t(player), var::state), game::row::PlayerDieState);
}

// The player to go for, or -1. Of two or more players only the first two
// found take part, the nearer tried first (a tie to the first found); a lone
// player is taken as the nearest, whatever its state.
inline double ChosenPlayer(CInstance* self, CInstance* other, double x, double y) {
    if (Lt(BuiltinReal(self, other, builtin::instance_number, kPlayer), 2)) {
        const double nearest = BuiltinReal(self, other, builtin::instance_nearest, x, y, kPlayer);
        // No player at all is no player, not an instance to read.
        return Eq(nearest, kNoOne) ? kNoPlayer : nearest;
    }
    for (int32_t i = 0; Lt(i, BuiltinReal(self, other, builtin::instance_number, kPlayer)); ++i) {
        const double p = BuiltinReal(self, other, builtin::instance_find, kPlayer, i);
        Set(self, var::player_near, p, Element(i, 0));
        Set(self, var::player_near,
            BuiltinReal(self, other, builtin::point_distance, x, y, GetOf(int32_t(p), var::x), GetOf(int32_t(p), var::y)),
            Element(i, 1));
    }
    const bool firstFirst = Le(Get(self, var::player_near, Element(0, 1)), Get(self, var::player_near, Element(1, 1)));
    for (const int32_t row : {firstFirst ? 0 : 1, firstFirst ? 1 : 0}) {
        const double p = Get(self, var::player_near, Element(row, 0));
        if (!Dying(p)) return p;
    }
    return kNoPlayer;
}

// Clears the check and arms alarm 1 to ask again in low..high seconds.
inline void CheckAgainIn(CInstance* self, CInstance* other, double low, double high) {
    Set(self, var::check_player, 0);
    Set(self, var::delta_alarm,
        BuiltinReal(self, other, builtin::round, QfSpeed() * BuiltinReal(self, other, builtin::random_range, low, high)),
        1);
}

// The enemy turns to the player and attacks it.
inline void AttackPlayer(CInstance* self, double player, double direction) {
    Set(self, var::enemy_dest, player);
    Set(self, var::dir, direction);
    Set(self, var::state, game::row::EnemyAttackState);
}

// Step 3: the player passed every test.
inline void GoForPlayer(CInstance* self, CInstance* other, double player, double px, double py, double distance) {
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double kind = Get(self, var::enemy_type);
    if (Eq(Get(self, var::use_path), 0) && Eq(Get(self, var::attack), 0)) {
        // Near-by attackers attack where they stand, against enemy_dest as it was.
        if (Eq(Get(self, var::attack_near_by), 1) && Lt(distance, Get(self, var::enemy_stop_dist))) {
            if (!Eq(kind, 9)) Set(self, var::dir, BuiltinReal(self, other, builtin::point_direction, x, y, px, py));
            Set(self, var::state, game::row::EnemyAttackState);
        }
        CheckAgainIn(self, other, 0.8, 1.2);
        Set(self, var::roam_set, 1);
        return;
    }
    const double haveGun = Get(self, var::have_gun);
    if (!((Eq(haveGun, 1) && Eq(Get(self, var::shot_delay), 0)) || Eq(haveGun, 0))) {
        // A gun still cooling down: look again later, nothing else.
        CheckAgainIn(self, other, 0.8, 1.2);
        return;
    }
    if (Eq(kind, 11)) {
        if (Gt(BuiltinReal(self, other, builtin::irandom, 2), 0))
            AttackPlayer(self, player, BuiltinReal(self, other, builtin::point_direction, x, y, px, py));
        else if (Lt(BuiltinReal(self, other, builtin::irandom, 99), 20))
            Set(self, var::roam_set, 1);
        CheckAgainIn(self, other, 1, 2);
    } else if (Eq(kind, 12) || Eq(kind, 19)) {
        if (!Truth(BuiltinReal(self, other, builtin::collision_line, x, y, px, py, kLevelObject, 0, 1)))
            AttackPlayer(self, player, BuiltinReal(self, other, builtin::point_direction, x, y, px, py));
        CheckAgainIn(self, other, 0.5, 0.8);
    } else {
        // The go-to-player state keeps check_player at 1: handed back, the
        // enemy checks again at once.
        Set(self, var::enemy_dest, player);
        Set(self, var::state, game::row::EnemyGoToPlayerState);
    }
}

// Step 4: no player to go for.
inline void NoPlayerToGoFor(CInstance* self, CInstance* other) {
    const double kind = Get(self, var::enemy_type);
    if (Eq(kind, 12)) {
        if (Lt(BuiltinReal(self, other, builtin::irandom, 99), 5)) Set(self, var::roam_set, 1);
        if (Lt(BuiltinReal(self, other, builtin::irandom, 99), 30)) {
            // From its still poses into the rest of its roaming cycle.
            const double sprite = Get(self, var::sprite_index);
            const double next = Eq(sprite, game::sprite::s_creeping_lunger_idle) ? game::sprite::s_creeping_lunger_walk
                                : Eq(sprite, game::sprite::s_creeping_lunger_still)
                                    ? game::sprite::s_creeping_lunger_idle_b
                                    : -1;
            if (next >= 0) {
                Set(self, var::sprite_index, next);
                Set(self, var::delta_image_speed, 0.2);
                Set(self, var::image_index, 0);
            }
        }
        CheckAgainIn(self, other, 0.8, 1.2);
        return;
    }
    CheckAgainIn(self, other, 0.8, 1.2);
    if (Eq(kind, 11)) return;
    Set(self, var::roam_set, 1);
    // Held back, an enemy near the hatch walks straight away from it; a
    // level without a hatch has nothing to walk away from.
    if (!Eq(GetGlobal(var::free_enemies), 0) || !Truth(BuiltinReal(self, other, builtin::instance_exists, kHatch)))
        return;
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double hx = GetOf(kHatch, var::x), hy = GetOf(kHatch, var::y);
    if (!Lt(BuiltinReal(self, other, builtin::point_distance, x, y, hx, hy), kHatchEscape)) return;
    Set(self, var::dir, BuiltinReal(self, other, builtin::point_direction, hx, hy, x, y));
    Set(self, var::walking, 1);
}

}  // namespace enemies_roam_player_check

namespace enemies {

void RoamPlayerCheck(CInstance* self, CInstance* other, RoamLocals& s) {
    using namespace script;
    using enemies_roam_player_check::kNoPlayer;
    s.frame.Line(11);
    const double x = Get(self, game::var::x), y = Get(self, game::var::y);
    const double player = enemies_roam_player_check::ChosenPlayer(self, other, x, y);
    s.frame.Line(12);
    // The five tests, in order, each only when the ones before it held.
    double px = 0, py = 0, distance = 0;
    bool go = !Eq(player, kNoPlayer);
    if (go) {
        px = GetOf(int32_t(player), game::var::x);
        py = GetOf(int32_t(player), game::var::y);
        distance = BuiltinReal(self, other, game::builtin::point_distance, x, y, px, py);
        go = Lt(distance, Get(self, game::var::enemy_max_dist));
    }
    go = go && Eq(Get(self, game::var::dont_go_to_player), 0);
    go = go && Eq(GetGlobal(game::var::free_enemies), 1);
    go = go && !enemies_roam_player_check::Dying(player);
    if (go) {
        s.frame.Line(13);
        enemies_roam_player_check::GoForPlayer(self, other, player, px, py, distance);
    } else {
        s.frame.Line(14);
        enemies_roam_player_check::NoPlayerToGoFor(self, other);
    }
}

}  // namespace enemies
