// The run-away state: while `runaway` holds the enemy walks along `dir`,
// taking a random heading whenever a wall stops an axis; once the run is
// over it chases again, roams or (kinds 11 and 12) attacks.
#include <cstdint>

#include "game/common/EffectCommon.h"
#include "game/enemies/EnemyChaseWalk.h"

namespace enemies_runaway_state {

namespace var = game::var;
namespace builtin = game::builtin;
using enemies_chase_walk::kLevelObject;

constexpr int32_t kEnemyObject = game::object::o_Enemy;
constexpr int32_t kStaticEnemyObject = game::object::o_EnemyStatic;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
constexpr double kMarkerKind = 11;           // moves its target marker, then attacks
constexpr double kAttackAtOnceKind = 12;
constexpr double kSpreadChance = 31;  // of 100 runs at a target, those that stray
constexpr double kChaseAgainFrom = 31;  // draws from here of 0-99 chase again

using effect_common::Irandom;

inline bool Meets(CInstance* self, CInstance* other, double x, double y, int32_t object) {
    return script::Truth(script::BuiltinReal(self, other, builtin::place_meeting, x, y, object));
}

// Kind 11 sends its marker to a random box cell of the level and marks the
// cell taken. A level without a generator or without box rows has no cell
// to send it to: the marker stays where it is.
inline void MoveMarker(CInstance* self, CInstance* other) {
    using namespace script;
    const double last = GetGlobal(var::array_box_count);
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, kLevelGenerator)) || Lt(last, 0)) return;
    const int32_t row = static_cast<int32_t>(Irandom(self, other, last));
    const double bx = GetOf(kLevelGenerator, var::array_box, Element(row, 0));
    const double by = GetOf(kLevelGenerator, var::array_box, Element(row, 1));
    SetOf(kLevelGenerator, var::array_box, 1, Element(row, 2));
    const int32_t marker = static_cast<int32_t>(Get(self, var::target));
    SetOf(marker, var::new_x, bx * 16 + 40);
    SetOf(marker, var::new_y, by * 16 + 40);
}

// Step 2: the first run of a run picks its heading unless the caller preset it.
inline void ChooseHeading(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::walking, 1);
    Set(self, var::dir_set, 1);
    const double x = Get(self, var::x), y = Get(self, var::y);
    if (Meets(self, other, x, y, kEnemyObject) || Meets(self, other, x, y, kStaticEnemyObject))
        Set(self, var::dir, Irandom(self, other, 360));
    const double dest = enemies_chase_walk::Target(self, other);
    if (!Eq(dest, -1)) {
        if (Eq(Get(self, var::have_gun), 0)) {
            double dir = BuiltinReal(self, other, builtin::point_direction, x, y, GetOf(int32_t(dest), var::x),
                                     GetOf(int32_t(dest), var::y));
            if (Lt(Irandom(self, other, 99), kSpreadChance))
                dir += BuiltinReal(self, other, builtin::irandom_range, -40, 40);
            Set(self, var::dir, dir);
        } else {
            Set(self, var::dir, Irandom(self, other, 360));
        }
    }
    if (Eq(Get(self, var::enemy_type), kMarkerKind)) {
        Set(self, var::dir, Irandom(self, other, 360));
        MoveMarker(self, other);
    }
}

// Step 3: the run is over.
inline void Decide(CInstance* self, CInstance* other) {
    using namespace script;
    if (Eq(Get(self, var::enemy_type), kAttackAtOnceKind)) {
        Set(self, var::dir_set, 0);
        Set(self, var::enemy_dest, -1);
        Set(self, var::state, game::row::EnemyAttackState);
        return;
    }
    if (!Lt(Irandom(self, other, 99), kChaseAgainFrom) && Eq(GetGlobal(var::free_enemies), 1)) {
        Set(self, var::state, game::row::EnemyGoToPlayerState);
        Set(self, var::dir_set, 0);
    } else {
        Set(self, var::state, game::row::EnemyRoamState);
        Set(self, var::dont_go_to_player, 1);
        Set(self, var::delta_alarm, QfSpeed(), 6);
    }
}

// Step 4: one walking step along `dir`, one axis at a time.
inline void Walk(CInstance* self, CInstance* other) {
    using namespace script;
    const double s = enemies_chase_walk::StepLength(self), dir = Get(self, var::dir);
    const double mx = BuiltinReal(self, other, builtin::lengthdir_x, s, dir);
    const double my = BuiltinReal(self, other, builtin::lengthdir_y, s, dir);
    Set(self, var::move_check_x, mx);
    Set(self, var::move_check_y, my);
    const bool movedX = !Meets(self, other, Get(self, var::x) + mx, Get(self, var::y), kLevelObject);
    if (movedX) Set(self, var::x, Get(self, var::x) + mx);
    const bool movedY = !Meets(self, other, Get(self, var::x), Get(self, var::y) + my, kLevelObject);
    if (movedY) Set(self, var::y, Get(self, var::y) + my);
    if (!movedX || !movedY) Set(self, var::dir, Irandom(self, other, 360));
    enemies_chase_walk::LayDirt(self, other);
}

}  // namespace enemies_runaway_state

ScriptValue* tsl_Script_EnemyRunawayState(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace enemies_runaway_state;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (Eq(Get(self, var::enemy_type), kAttackAtOnceKind)) Set(self, var::runaway, 0);
    frame.Line(2);
    if (Eq(Get(self, var::runaway), 1) && Eq(Get(self, var::dir_set), 0)) ChooseHeading(self, other);
    frame.Line(3);
    if (!Eq(Get(self, var::runaway), 1)) Decide(self, other);
    frame.Line(4);
    if (Eq(Get(self, var::dir_set), 1)) {
        if (Eq(Get(self, var::enemy_type), kMarkerKind)) {
            Set(self, var::enemy_dest, -1);
            Set(self, var::state, game::row::EnemyAttackState);
        } else {
            Walk(self, other);
        }
    }
    return result;
}
