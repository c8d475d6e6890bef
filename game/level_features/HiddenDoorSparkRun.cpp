// The hidden door's runner: from a hit player it flies a bowed path to one
// hidden door, dropping trail motes, and on arrival opens the door's reveal
// window under a glitter that closes it again.
#include <cmath>
#include <cstdint>

#include "game/PickupsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"
#include "game/common/EventRows.h"

namespace hidden_door_spark_run {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kGlitter = game::object::o_hidden_door_spark;
constexpr int32_t kMote = game::object::o_hidden_door_spark_run2;
constexpr double kDoorDx = 15, kDoorDy = 12;
constexpr double kMoteDepth = -998;
constexpr double kGlitterSeconds = 10, kRefreshSeconds = 12;

// The destination beside the door and the bow of the path: a start roughly
// below the door bends the path to a random side only.
void LayOut(CInstance* self, CInstance* other, int32_t door) {
    using namespace script;
    Set(self, var::first_time, 0);
    const double dx = GetOf(door, var::x) + kDoorDx, dy = GetOf(door, var::y) + kDoorDy;
    Set(self, var::dest_x, dx);
    Set(self, var::dest_y, dy);
    const double sx = Get(self, var::start_x), sy = Get(self, var::start_y);
    const double d = BuiltinReal(self, other, builtin::point_distance, sx, sy, dx, dy);
    const double ad = std::fabs(BuiltinReal(self, other, builtin::angle_difference,
                                            BuiltinReal(self, other, builtin::point_direction, dx, dy, sx, sy), 270));
    if (Lt(ad, 45)) {
        const double s = BuiltinReal(self, other, builtin::choose, -1, 1);
        const double k = effect_common::IrandomRange(self, other, 50, 100);
        Set(self, var::to_side_x, s * k * d / 240);
        return;
    }
    const double k = effect_common::IrandomRange(self, other, 50, 100);
    Set(self, var::to_side_x, k * (d / 240) * (110 - ad) / 100);
    Set(self, var::to_side_y, -k * (d / 120) * (ad + 10) / 100);
}

// A trail mote where the runner is before this step's move, heading on.
void Mote(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::sec_spawn_timer, effect_common::IrandomRange(self, other, 2, 4));
    const double x = Get(self, var::x), y = Get(self, var::y);
    const int32_t mote = effect_common::Create(self, other, x, y, kMoteDepth, kMote);
    SetOf(mote, var::dir, BuiltinReal(self, other, builtin::point_direction, x, y, Get(self, var::dest_x),
                                      Get(self, var::dest_y)));
}

// Arrival at a door still hidden: one glitter holds the window open; a later
// runner only winds every glitter back up.
void Arrive(CInstance* self, CInstance* other, int32_t door) {
    using namespace script;
    if (!Eq(GetOf(door, var::hidden), 1)) return;
    const double moss = GetGlobal(var::inv_sparkly_moss);
    if (effect_common::Exists(self, other, kGlitter)) {
        SetOf(kGlitter, var::delta_alarm, (kRefreshSeconds + moss) * QfSpeed(), 0);
    } else {
        const int32_t g = effect_common::Create(self, other, GetOf(door, var::x) + kDoorDx,
                                                GetOf(door, var::y) + kDoorDy, GetOf(door, var::depth) - 1, kGlitter);
        SetOf(g, var::delta_alarm, (kGlitterSeconds + moss) * QfSpeed(), 0);
        SetOf(g, var::door, door);
    }
    SetOf(door, var::can_unhide, 1);
}

// The point of the path at loc / spd on one axis (the curve takes the
// duration before the time flown).
double PathPoint(CInstance* self, CInstance* other, double loc, double spd, double axis) {
    using namespace script;
    return pickups::ArtefactParticlesMovement(self, other,
                                              {.start_x = Get(self, var::start_x), .start_y = Get(self, var::start_y),
                                               .dest_x = Get(self, var::dest_x), .dest_y = Get(self, var::dest_y),
                                               .offset_x = Get(self, var::to_side_x),
                                               .offset_y = Get(self, var::to_side_y), .duration = spd, .elapsed = loc,
                                               .axis = axis});
}

}  // namespace hidden_door_spark_run

ScriptValue* tsl_Script_HiddenDoorSparkRunCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    event_rows::Inherited(self, other);
    frame.Line(2);
    Set(self, var::door, effect_common::kNoOne);
    Set(self, var::pause_started, 0);
    Set(self, var::start_x, Get(self, var::x));
    Set(self, var::start_y, Get(self, var::y));
    for (const VariableRefEntry* v : {&var::dest_x, &var::dest_y, &var::to_side_x, &var::to_side_y, &var::loc})
        Set(self, *v, 0);
    Set(self, var::spd, 80);
    Set(self, var::first_time, 1);
    Set(self, var::sec_spawn_timer, 2);
    return result;
}

ScriptValue* tsl_Script_HiddenDoorSparkRun(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    using namespace hidden_door_spark_run;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double dt = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double doorValue = Get(self, var::door);
    if (Eq(doorValue, effect_common::kNoOne)) return result;
    // A level's doors outlive its runners; one that has gone anyway leaves
    // this runner nowhere to fly.
    if (!effect_common::Live(self, other, doorValue)) {
        effect_common::Destroy(self, other);
        return result;
    }
    const int32_t door = Real_ToInt32(doorValue);
    frame.Line(4);
    if (Eq(Get(self, var::first_time), 1)) {
        LayOut(self, other, door);
        return result;
    }
    const double spd = Get(self, var::spd);
    double loc = Get(self, var::loc);
    if (Lt(loc, spd)) {
        frame.Line(5);
        loc += dt;
        Set(self, var::loc, loc);
        const double timer = Get(self, var::sec_spawn_timer);
        if (Gt(timer, 0))
            Set(self, var::sec_spawn_timer, timer - dt);
        else
            Mote(self, other);
    } else {
        frame.Line(6);
        Arrive(self, other, door);
        effect_common::Destroy(self, other);
    }
    frame.Line(7);
    Set(self, var::x, PathPoint(self, other, loc, spd, 0));
    Set(self, var::y, PathPoint(self, other, loc, spd, 1));
    return result;
}
