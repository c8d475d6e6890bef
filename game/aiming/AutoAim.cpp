// The aim assist: bends a player's raw aim toward the nearest target inside
// a cone around it (any direction at the full level), else falls back to the
// raw aim, the movement direction or the crosshair's direction. It keeps
// nothing between calls; the target is chosen again every step.
#include <cmath>
#include <cstdint>

#include "game/AimingCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace script;

constexpr double kNoone = -4;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kStuckProjectile = game::object::o_redforest_boss_projectile_stuck;
constexpr int32_t kBoss = game::object::o_Boss;
constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr double kAnyDirection = 50;      // a cone this wide takes every direction
constexpr double kStickPush = 0.4;        // a stick pushed less counts as released

// What the accepted target is; the result is aimed at that kind's instance.
enum TargetKind : int32_t { kEnemyKind = 0, kStaticKind = 1, kBossKind = 2, kStuckKind = 3, kPlayerKind = 4, kKinds };

struct Locals {
    double ax = 0, ay = 0, fromX = 0, fromY = 0, mode = 0;
    bool found = false;
    double best = -1;
    int32_t kind = kEnemyKind;
    double halfWidth = 0;
    double raw = 0;
    double accepted[kKinds] = {kNoone, kNoone, kNoone, kNoone, kNoone};
};

// Another instance's variable; one it never set reads as 0.
double Of(CInstance* instance, const VariableRefEntry& v) { return instance ? Get(instance, v) : 0.0; }

bool Counts(CInstance* self, int32_t kind, CInstance* inst) {
    switch (kind) {
        case kEnemyKind:
            return Gt(Of(inst, var::enemy_lives), 0);
        case kStaticKind:
            return Gt(Of(inst, var::enemy_lives), 0) && Eq(Of(inst, var::invincible), 0);
        case kStuckKind:
            return true;
        case kBossKind:
            return Gt(Of(inst, var::boss_lives), 0) && Eq(Of(inst, var::can_take_damage), 1);
        default:  // the other players of a tournament
            return Ne(Of(inst, var::id), Get(self, var::id)) && Gt(Of(inst, var::player_lives), 0);
    }
}

bool InCone(const Locals& l, double direction) {
    // Plain numbers: the cone does not wrap at 0/360.
    if (!Lt(l.halfWidth, kAnyDirection)) return true;
    return Le(l.raw - l.halfWidth, direction) && Le(direction, l.raw + l.halfWidth);
}

// One kind's instances, in instance_find order; the nearest so far is kept
// across kinds, and a tie keeps the one found first. The instances are
// walked once in that order (instance_find walks them again from the first
// for each index), up to the count instance_number gives: nothing in the
// walk makes or ends an instance. The per-instance directions and distances
// the script keeps in enm are not kept: it is set to -1 at the end of every
// scan, so no one ever reads them.
void Scan(CInstance* self, CInstance* other, Locals& l, int32_t object, int32_t kind, bool sight) {
    l.accepted[kind] = kNoone;
    const double count = BuiltinReal(self, other, builtin::instance_number, object);
    const float fromX = static_cast<float>(l.fromX), fromY = static_cast<float>(l.fromY);
    int32_t i = 0;
    InstanceTarget_ForEach(self, other, object, [&](CInstance* inst) {
        if (inst->IsMarked() || inst->IsDeactivated()) return false;
        if (!Lt(i, count)) return true;
        ++i;
        if (!Counts(self, kind, inst)) return false;
        const double x = Get(inst, var::x), y = Get(inst, var::y);
        // As point_direction and point_distance take them: in single precision.
        const float dx = static_cast<float>(x) - fromX, dy = static_cast<float>(y) - fromY;
        const double distance = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        if (!(Gt(l.best, distance) || Eq(l.best, -1))) return false;
        if (Lt(l.halfWidth, kAnyDirection) &&
            !InCone(l, Math_PointDirection(fromX, fromY, static_cast<float>(x), static_cast<float>(y))))
            return false;
        // The line test only for an instance that would be the nearest.
        if (sight && Truth(BuiltinReal(self, other, builtin::collision_line, l.fromX, l.fromY, x, y, kLevelObject, 1, 1)))
            return false;
        l.found = true;
        l.best = distance;
        l.kind = kind;
        l.accepted[kind] = inst->id;
        return false;
    });
    Set(self, var::enm, -1);
}

double Fallback(CInstance* self, const Locals& l) {
    if (Lt(l.halfWidth, kAnyDirection)) {
        if (Eq(l.mode, 1) && Eq(Get(self, var::fire_xaxis), 0) && Eq(Get(self, var::fire_yaxis), 0))
            return Get(self, var::dir);
        return l.raw;
    }
    if (Lt(std::fabs(Get(self, var::fire_xaxis)) + std::fabs(Get(self, var::fire_yaxis)), kStickPush)) {
        const bool moving = Ge(std::fabs(Get(self, var::xaxis)) + std::fabs(Get(self, var::yaxis)), kStickPush);
        return moving ? Get(self, var::dir) : Get(self, var::crosshair_dir);
    }
    return l.raw;
}

double Toward(CInstance* self, CInstance* other, const Locals& l, double target) {
    CInstance* t = InstanceHash::Find(int32_t(target));
    return BuiltinReal(self, other, builtin::point_direction, l.fromX, l.fromY, Of(t, var::x), Of(t, var::y));
}

}  // namespace

ScriptValue* tsl_Script_AutoAim(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args) {
    const aiming::AutoAimParams params(argc, args);
    Frame frame(__func__);
    result->SetReal(0.0);
    Locals l;
    l.ax = params.ax();
    l.ay = params.ay();
    l.fromX = params.from_x();
    l.fromY = params.from_y();
    l.mode = params.mode();

    frame.Line(1);
    l.found = false;
    l.best = -1;
    l.kind = kEnemyKind;

    frame.Line(2);
    const double autoaim = Get(self, var::autoaim);
    // A mode the caller never passes leaves a cone of width 0 around 0.
    if (Eq(l.mode, 0)) {
        l.halfWidth = 3 * autoaim;
        l.raw = BuiltinReal(self, other, builtin::point_direction, l.fromX, l.fromY, l.ax, l.ay);
    } else if (Eq(l.mode, 1)) {
        l.halfWidth = 30 + 2 * autoaim;
        l.raw = BuiltinReal(self, other, builtin::point_direction, 0, 0, l.ax, l.ay);
    } else if (Eq(l.mode, 2)) {
        l.halfWidth = 5 * autoaim;
        l.raw = BuiltinReal(self, other, builtin::point_direction, 0, 0, l.ax, l.ay);
    }

    frame.Line(3);
    if (Eq(GetGlobal(var::t_on), 0)) {
        frame.Line(4);
        Scan(self, other, l, kEnemy, kEnemyKind, true);
        Scan(self, other, l, kEnemyStatic, kStaticKind, true);
        if (Eq(GetGlobal(var::world_number), 2) && Eq(GetGlobal(var::level_location), 1))
            Scan(self, other, l, kStuckProjectile, kStuckKind, false);
        Scan(self, other, l, kBoss, kBossKind, false);
        frame.Line(5);
    } else {
        frame.Line(6);
        Scan(self, other, l, kPlayer, kPlayerKind, true);
    }
    if (l.found) {
        result->SetReal(Toward(self, other, l, l.accepted[l.kind]));
        return result;
    }
    frame.Line(7);
    result->SetReal(Fallback(self, l));
    return result;
}
