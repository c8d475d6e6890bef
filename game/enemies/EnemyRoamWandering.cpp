// The roam state's wandering: the roaming choice (walk or stand, by kind)
// with the speech mumble that may come with it, then every run one walking
// step along the heading, bouncing off walls, or, standing, the regrowth of
// the stacked kind 24.
#include "game/SettingsCalls.h"
#include "game/common/EnemyMumble.h"
#include "game/enemies/EnemyRoamStateParts.h"
#include "game/enemies/EnemyStackLooks.h"

namespace enemies_roam_wandering {

using namespace script;
namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kDirtPart = game::object::o_snapper_dirt_part;
constexpr int32_t kLevelObject = game::object::o_LevelObject;   // the walls
constexpr double kMumblePriority = 12;
constexpr double kOwnPitch = -1;
constexpr double kRegrowth = 0.1;  // lives a nominal step

// One of the kind's three mumbles, with a bubble over the enemy for as long
// as that mumble's time.
inline void Mumble(CInstance* self, CInstance* other, enemies::RoamLocals& s) {
    s.frame.Line(21);
    const int32_t r = int32_t(BuiltinReal(self, other, builtin::irandom, 2));
    s.frame.Line(22);
    Value result;
    settings::PlayNewSound(self, other, result,
                           {.sound = Get(self, var::sound_mumble, r), .priority = kMumblePriority, .pitch = kOwnPitch});
    s.frame.Line(23);
    const double bubble = BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                      Get(self, var::y) - Get(self, var::mumble_dist), Get(self, var::depth) - 1,
                                      enemy_mumble::kMumbleBubble);
    Set(self, var::mumble_bubble, bubble);
    s.frame.Line(24);
    SetOf(int32_t(bubble), var::delta_alarm,
          BuiltinReal(self, other, builtin::round, QfSpeed() * Get(self, var::mumble_time, r)), 0);
}

inline bool NoBubble(CInstance* self) { return Eq(Get(self, var::mumble_bubble), -1); }

// A part grown back: the taller stack's look, standing.
inline void Grow(CInstance* self, const enemies::StackLook& look) {
    enemies::WearStack(self, look);
    Set(self, var::sprite_index, look.idle);
}

inline void Walk(CInstance* self, CInstance* other, enemies::RoamLocals& s) {
    s.frame.Line(31);
    Set(self, var::dir, Get(self, var::dir) + Get(self, var::dir_offset) * s.dtr);
    s.frame.Line(32);
    const double length =
        Get(self, var::enemy_roam_spd) * Get(self, var::slow_down_mp) * Get(self, var::mud_mp) * s.dtr;
    const double dir = Get(self, var::dir);
    Set(self, var::move_check_x, BuiltinReal(self, other, builtin::lengthdir_x, length, dir));
    Set(self, var::move_check_y, BuiltinReal(self, other, builtin::lengthdir_y, length, dir));
    s.frame.Line(33);
    const double dx = Get(self, var::move_check_x), dy = Get(self, var::move_check_y);
    // One test for the whole step: blocked, it stays and takes a new heading.
    if (Truth(BuiltinReal(self, other, builtin::place_meeting, Get(self, var::x) + dx, Get(self, var::y) + dy,
                          kLevelObject))) {
        Set(self, var::dir, BuiltinReal(self, other, builtin::irandom, 360));
    } else {
        Set(self, var::x, Get(self, var::x) + dx);
        Set(self, var::y, Get(self, var::y) + dy);
    }
    s.frame.Line(34);
    if (!Eq(Get(self, var::enemy_type), 14)) return;
    const double x = Get(self, var::x), y = Get(self, var::y);
    if (Gt(BuiltinReal(self, other, builtin::point_distance, x, y, Get(self, var::dirt_last_part_x),
                       Get(self, var::dirt_last_part_y)),
           Get(self, var::dirt_part_dist))) {
        Set(self, var::dirt_last_part_x, x);
        Set(self, var::dirt_last_part_y, y);
        Value made;
        Builtin(self, other, made, builtin::instance_create_depth, x, y, Get(self, var::depth), kDirtPart);
    }
}

// Kind 24, standing, grows back toward its full stack and shows the parts it
// has again.
inline void Regrow(CInstance* self, enemies::RoamLocals& s) {
    const double full = Get(self, var::stack_lives_max);
    if (Eq(Get(self, var::enemy_lives), full)) return;
    s.frame.Line(35);
    const double grown = Get(self, var::enemy_lives) + kRegrowth * s.dtr;
    Set(self, var::enemy_lives, Lt(grown, full) ? grown : full);
    s.frame.Line(36);
    const double lives = Get(self, var::enemy_lives), part = Get(self, var::stack_part_lives);
    const double idle = Get(self, var::idle);
    if (Lt(2 * part, lives)) {
        if (!Eq(idle, enemies::kThreeParts.idle)) Grow(self, enemies::kThreeParts);
    } else if (Lt(part, lives) && !Eq(idle, enemies::kTwoParts.idle)) {
        Grow(self, enemies::kTwoParts);
    }
}

}  // namespace enemies_roam_wandering

namespace enemies {

void RoamChoice(CInstance* self, CInstance* other, RoamLocals& s) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    using enemies_roam_wandering::NoBubble;
    s.frame.Line(20);
    const double kind = Get(self, var::enemy_type);
    bool mumble = false;
    if (Eq(kind, 11) || Eq(kind, 12)) {
        Set(self, var::walking, 0);
        mumble = NoBubble(self) && Eq(GetGlobal(var::free_enemies), 1);
    } else if (Eq(kind, 15)) {
        Set(self, var::walking, Lt(BuiltinReal(self, other, builtin::irandom, 99), 20) ? 1 : 0);
        mumble = NoBubble(self) && Lt(BuiltinReal(self, other, builtin::irandom, 99), 10);
    } else if (Eq(kind, 18)) {
        Set(self, var::walking, 1);
    } else if (Eq(kind, 19)) {
        Set(self, var::walking, 1);
        mumble = NoBubble(self) && Eq(BuiltinReal(self, other, builtin::irandom, 149), 0);
    } else {
        // Only a choice that sets a standing enemy walking may mumble.
        Set(self, var::last_walking, Get(self, var::walking));
        Set(self, var::walking, BuiltinReal(self, other, builtin::choose, 1, 0));
        mumble = Eq(GetGlobal(var::dont_mumble), 0) && Eq(Get(self, var::last_walking), 0) &&
                 Eq(Get(self, var::walking), 1) && NoBubble(self) &&
                 Lt(BuiltinReal(self, other, builtin::irandom, 99), 20);
    }
    if (mumble) enemies_roam_wandering::Mumble(self, other, s);
    Set(self, var::roam_set, 0);
}

void RoamWalkOrStand(CInstance* self, CInstance* other, RoamLocals& s) {
    using namespace script;
    namespace var = game::var;
    s.frame.Line(30);
    if (Eq(Get(self, var::walking), 1))
        enemies_roam_wandering::Walk(self, other, s);
    else if (Eq(Get(self, var::enemy_type), 24))
        enemies_roam_wandering::Regrow(self, s);
}

}  // namespace enemies
