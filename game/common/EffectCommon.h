// What the effects share with the code that makes them or looks for them
// (bosses, level features, the shop, the environments, the player states,
// the unlocks): the objects they make or look for, and the engine's random
// numbers, direction and distance, and instance built-ins in one line each.
#pragma once

#include <cstdint>

#include "game/EffectsCalls.h"
#include "game/common/GameScript.h"

namespace effect_common {

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kBoss = game::object::o_Boss;
constexpr int32_t kDestruct = game::object::o_Destruct;
constexpr int32_t kGhostStatue = game::object::o_graveyard_statue_01;
constexpr int32_t kDoor = game::object::o_door;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kBoxParticle = game::object::o_box_particle;
constexpr int32_t kExplosionBig = game::object::o_explosion_big;
constexpr int32_t kExplosionFire = game::object::o_explosion_fire;
constexpr int32_t kExplosionGlow = game::object::o_explosion_glow;
constexpr int32_t kSpark = game::object::o_spark;
constexpr double kNoOne = -4;

inline double Irandom(CInstance* self, CInstance* other, double n) {
    return script::BuiltinReal(self, other, game::builtin::irandom, n);
}
inline double IrandomRange(CInstance* self, CInstance* other, double a, double b) {
    return script::BuiltinReal(self, other, game::builtin::irandom_range, a, b);
}
inline double RandomRange(CInstance* self, CInstance* other, double a, double b) {
    return script::BuiltinReal(self, other, game::builtin::random_range, a, b);
}
inline double LengthX(CInstance* self, CInstance* other, double len, double dir) {
    return script::BuiltinReal(self, other, game::builtin::lengthdir_x, len, dir);
}
inline double LengthY(CInstance* self, CInstance* other, double len, double dir) {
    return script::BuiltinReal(self, other, game::builtin::lengthdir_y, len, dir);
}
inline double Direction(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2) {
    return script::BuiltinReal(self, other, game::builtin::point_direction, x1, y1, x2, y2);
}
inline double Distance(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2) {
    return script::BuiltinReal(self, other, game::builtin::point_distance, x1, y1, x2, y2);
}
// A bounce particle started as pieces start one: heading `dir`, then the
// speed and the rise's and the fall's factors from their ranges, drawn in
// the order the motion takes them; the rest goes to BounceParticlesCreate as
// it stands (bounces, hop height, gone at the last landing, shrink).
struct BounceDraws {
    double spdLo, spdHi, upLo, upHi, downLo, downHi;
};
inline void StartBounce(CInstance* self, CInstance* other, double dir, const BounceDraws& draws, double bounces,
                        double height, double removes, double shrink) {
    const double spd = RandomRange(self, other, draws.spdLo, draws.spdHi);
    const double up = RandomRange(self, other, draws.upLo, draws.upHi);
    const double down = RandomRange(self, other, draws.downLo, draws.downHi);
    script::Value r;
    effects::BounceParticlesCreate(self, other, r,
                                   {.dir = dir, .spd = spd, .bounce_max = bounces, .part_y = height, .spd_up = up,
                                    .spd_down = down, .inst_destroy = removes, .scale_down_spd = shrink});
}
// The same in any direction, as most pieces start.
inline void StartRandomBounce(CInstance* self, CInstance* other, const BounceDraws& draws, double bounces,
                              double height, double removes, double shrink) {
    StartBounce(self, other, Irandom(self, other, 360), draws, bounces, height, removes, shrink);
}
// One step of a piece's hop.
inline void Hop(CInstance* self, CInstance* other) {
    script::Value r;
    effects::BounceParticles(self, other, r);
}
// A spinning piece turns by its rot_speed over the frame time `dtr` its step
// began with.
inline void Spin(CInstance* self, double dtr) {
    namespace var = game::var;
    script::Set(self, var::image_angle, script::Get(self, var::image_angle) + script::Get(self, var::rot_speed) * dtr);
}
// The step of a piece that spins as it hops: the hop under statement `line`,
// the turn under the next.
inline void HopAndSpin(CInstance* self, CInstance* other, script::Frame& frame, int32_t line, double dtr) {
    frame.Line(line);
    Hop(self, other);
    frame.Line(line + 1);
    Spin(self, dtr);
}
inline double Count(CInstance* self, CInstance* other, int32_t object) {
    return script::BuiltinReal(self, other, game::builtin::instance_number, object);
}
inline int32_t Create(CInstance* self, CInstance* other, double x, double y, double depth, int32_t object) {
    return int32_t(script::BuiltinReal(self, other, game::builtin::instance_create_depth, x, y, depth, object));
}
inline bool Exists(CInstance* self, CInstance* other, double id) {
    return script::Truth(script::BuiltinReal(self, other, game::builtin::instance_exists, id));
}
// An instance of that id that still exists: an object index (below the first
// instance id) names none, however many instances it has.
inline bool Live(CInstance* self, CInstance* other, double id) { return id >= 100000 && Exists(self, other, id); }
// The controller's state, or -1 without a controller: then the game is
// neither running a level nor loading one.
inline double ControllerState(CInstance* self, CInstance* other) {
    constexpr int32_t kMainController = game::object::o_MainController;
    return Exists(self, other, kMainController) ? script::GetOf(kMainController, game::var::state) : -1;
}
inline void Destroy(CInstance* self, CInstance* other) {
    script::Value r;
    script::Builtin(self, other, r, game::builtin::instance_destroy);
}

}  // namespace effect_common
