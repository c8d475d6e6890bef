// The artefact particle: from a taken item it flies a bowed path to its
// player's place at the top of the level, shedding sparkles, and on arrival
// tells the controller that player's weight has changed. The curve is shared
// with the hidden door's spark.
#include <cmath>

#include "game/PickupsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace pickups_artefact_particles {

namespace var = game::var;
namespace builtin = game::builtin;

// Moves a particle along a quadratic curve by elapsed time and lets it shed drifting sparkles on
// the way. Create stores the start, the first unpaused Step picks destination and bow, and later
// Steps advance loc towards spd and recompute the position from the stored values. When loc has
// reached spd, the Step flags the player's slot on the controller and destroys the particle.
// Sparkles run their own pair of scripts, which likewise put off part of the set-up to the first
// Step.
constexpr int32_t kController = game::object::o_MainController;
constexpr int32_t kSparkle = game::object::o_artefact_particles_secondary;
constexpr double kSoloX = 318, kFirstX = 211, kSecondX = 336, kDestY = 39;
// Bounds the player number before it is used as an index into artefacts_weight_change.
constexpr double kSlots = 4;  // player slots of the controller's arrays

// The point of the curve at elapsed / duration on one axis: a quadratic
// curve through start and destination, pulled by a control point that lies
// the offset away from their midpoint.
inline double CurvePoint(CInstance* self, CInstance* other, double sx, double sy, double dx, double dy, double ox,
                         double oy, double duration, double elapsed, double axis) {
    using namespace script;
    const double dist = BuiltinReal(self, other, builtin::point_distance, sx, sy, dx, dy);
    const double dir = BuiltinReal(self, other, builtin::point_direction, sx, sy, dx, dy);
    const double half = BuiltinReal(self, other, builtin::round, dist * 0.5);
    // The offset is subtracted, so a positive ox puts the control point to the left and a negative
    // oy puts it lower, as y grows downwards. The curve bends half as far: from (0,0) to (100,0)
    // with oy -20 the control point is (50,20), and the path passes through (50,10).
    const double cx = sx + BuiltinReal(self, other, builtin::lengthdir_x, half, dir) - ox;
    const double cy = sy + BuiltinReal(self, other, builtin::lengthdir_y, half, dir) - oy;
    // Nothing clamps t, and duration must not be zero. With duration 50 and elapsed 25, t is 0.5
    // and start, control point and destination weigh 0.25, 0.5 and 0.25.
    const double t = (1 / duration) * elapsed;
    const double u = 1 - t;
    return Eq(axis, 0) ? u * u * sx + 2 * u * t * cx + t * t * dx : u * u * sy + 2 * u * t * cy + t * t * dy;
}

// The first step: the destination and the bow of the path.
inline void ChoosePath(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::first_time, 0);
    const double destX = Lt(GetGlobal(var::players), 2) ? kSoloX : Eq(Get(self, var::player), 0) ? kFirstX : kSecondX;
    Set(self, var::dest_x, destX);
    Set(self, var::dest_y, kDestY);
    const double sx = Get(self, var::start_x), sy = Get(self, var::start_y);
    // h is how far, from 0 to 180 degrees, the start lies off the line straight down from the
    // destination; 270 is down in the engine's angles.
    const double h = std::fabs(BuiltinReal(
        self, other, builtin::angle_difference, 270,
        BuiltinReal(self, other, builtin::point_direction, destX, kDestY, sx, sy)));
    const double dist = BuiltinReal(self, other, builtin::point_distance, sx, sy, destX, kDestY);
    // Almost straight below, the path bows to a random side and to_side_y keeps the 0 from Create.
    // At distance 240 a roll of 80 gives 80 pixels either way.
    if (Lt(h, 45)) {
        const double side = BuiltinReal(self, other, builtin::choose, -1, 1);
        Set(self, var::to_side_x, dist / 240 * side * BuiltinReal(self, other, builtin::irandom_range, 50, 100));
        return;
    }
    const double r = BuiltinReal(self, other, builtin::irandom_range, 50, 100);
    // The wider the angle, the less sideways and the more downward the bow. With h 90, distance
    // 240 and r 100, to_side_x is 20 and to_side_y is -200; past 110 degrees to_side_x turns
    // negative.
    Set(self, var::to_side_x, r * (dist / 240) * ((100 - h + 10) * 0.01));
    Set(self, var::to_side_y, -(r * (dist / 120) * (h + 10) * 0.01));
}

// A sparkle where the particle is, before this step's move.
inline void Sparkle(CInstance* self, CInstance* other) {
    using namespace script;
    // Restarted here, the timer is counted down by the Step. At a delta of 1, a roll of 2 puts the
    // next sparkle three steps later, since the Step tests the timer before lowering it.
    Set(self, var::sec_spawn_timer, BuiltinReal(self, other, builtin::irandom_range, 2, 4));
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double sx = x + BuiltinReal(self, other, builtin::irandom_range, -3, 3);
    const double sy = y + BuiltinReal(self, other, builtin::irandom_range, -3, 3);
    const int32_t s = int32_t(BuiltinReal(self, other, builtin::instance_create_depth, sx, sy, -998, kSparkle));
    // Written after creation because the sparkle's Create has already run by now and would
    // otherwise overwrite dir with 0.
    SetOf(s, var::delta_image_speed, 0.2);
    // Kept as it is: the distance to the destination, which the sparkle
    // takes for its angle.
    SetOf(s, var::dir, BuiltinReal(self, other, builtin::point_distance, x, y, Get(self, var::dest_x),
                                   Get(self, var::dest_y)));
}

}  // namespace pickups_artefact_particles

// Gives other scripts the same curve, one coordinate per call: axis 0 returns x, any other value
// y. It reads and writes no instance variables, so the caller keeps the elapsed time.
ScriptValue* tsl_Script_ArtefactParticlesMovement(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                                  ScriptValue** args) {
    const pickups::ArtefactParticlesMovementParams params(argc, args);
    using namespace script;
    using namespace pickups_artefact_particles;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    using script::NumberOr;
    result->SetReal(CurvePoint(self, other, NumberOr(params.start_x_value(), 0), NumberOr(params.start_y_value(), 0),
                               NumberOr(params.dest_x_value(), 0), NumberOr(params.dest_y_value(), 0),
                               NumberOr(params.offset_x_value(), 0), NumberOr(params.offset_y_value(), 0),
                               NumberOr(params.duration_value(), 0), NumberOr(params.elapsed_value(), 0),
                               NumberOr(params.axis_value(), 0)));
    return result;
}

ScriptValue* tsl_Script_ArtefactParticlesCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    using namespace pickups_artefact_particles;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    Set(self, var::start_x, Get(self, var::x));
    Set(self, var::start_y, Get(self, var::y));
    for (const VariableRefEntry* v : {&var::dest_x, &var::dest_y, &var::to_side_x, &var::to_side_y, &var::loc,
                                      &var::player})
        Set(self, *v, 0);
    // Despite its name this is the length of the flight, passed to CurvePoint as the duration; a
    // larger value makes the particle slower.
    Set(self, var::spd, 50);
    Set(self, var::first_time, 1);
    Set(self, var::sec_spawn_timer, 3);
    Set(self, var::delta_image_speed, 0.2);
    return result;
}

ScriptValue* tsl_Script_ArtefactParticles(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    using namespace pickups_artefact_particles;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // This step only chooses the path: waiting until now lets player be set after Create. The
    // particle stays put and loc remains 0.
    if (Eq(Get(self, var::first_time), 1)) {
        ChoosePath(self, other);
        return result;
    }
    const double spd = Get(self, var::spd);
    double loc = Get(self, var::loc);
    // At a delta of 1, fifty steps bring loc from 0 to 50 and the step after them takes the
    // arrival branch.
    if (Lt(loc, spd)) {
        frame.Line(4);
        loc += d;
        Set(self, var::loc, loc);
        frame.Line(5);
        const double timer = Get(self, var::sec_spawn_timer);
        if (Le(timer, 0))
            Sparkle(self, other);
        else
            Set(self, var::sec_spawn_timer, timer - d);
    } else {
        frame.Line(6);
        // A player number that names no slot has no flag to set.
        const double player = Get(self, var::player);
        if (player >= 0 && player < kSlots) SetOf(kController, var::artefacts_weight_change, 1, Real_ToInt32(player));
        Value r;
        // Destroying does not stop the running script, so the lines below still place the particle
        // once more, with loc unchanged.
        Builtin(self, other, r, builtin::instance_destroy);
    }
    frame.Line(7);
    const double sx = Get(self, var::start_x), sy = Get(self, var::start_y);
    const double dx = Get(self, var::dest_x), dy = Get(self, var::dest_y);
    const double ox = Get(self, var::to_side_x), oy = Get(self, var::to_side_y);
    // Worked out afresh from start and loc, not added to the last position, so rounding does not
    // build up over the flight.
    Set(self, var::x, CurvePoint(self, other, sx, sy, dx, dy, ox, oy, spd, loc, 0));
    Set(self, var::y, CurvePoint(self, other, sx, sy, dx, dy, ox, oy, spd, loc, 1));
    return result;
}

ScriptValue* tsl_Script_ArtefactParticlesSecondaryCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                         ScriptValue**) {
    using namespace script;
    using namespace pickups_artefact_particles;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    Set(self, var::first_time, 1);
    Set(self, var::dir, 0);
    // Pixels per unit of delta time, drawn once and kept for the sparkle's whole life.
    Set(self, var::spd, BuiltinReal(self, other, builtin::random_range, 0.1, 1));
    return result;
}

ScriptValue* tsl_Script_ArtefactParticlesSecondary(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**) {
    using namespace script;
    using namespace pickups_artefact_particles;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    if (Eq(Get(self, var::first_time), 1)) {
        Set(self, var::first_time, 0);
        // The spread of up to 20 degrees either way is added once, and only now, because dir
        // arrives after Create.
        Set(self, var::dir, Get(self, var::dir) + BuiltinReal(self, other, builtin::irandom_range, -20, 20));
        return result;
    }
    frame.Line(4);
    const double dir = Get(self, var::dir), spd = Get(self, var::spd);
    // Scaling the length by d keeps the drift equally fast at any step length.
    Set(self, var::x, Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, spd * d, dir));
    Set(self, var::y, Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, spd * d, dir));
    return result;
}
