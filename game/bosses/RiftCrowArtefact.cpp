// The artefact the crow throws to the small teal: an arc from above the crow
// to a fixed landing point, its shadow sliding along the ground beneath, and
// the small teal told to catch it two thirds of the way. The small teal
// takes it away once caught.
#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/bosses/RiftCreatures.h"

namespace rift_crow_artefact {

// Flies the artefact by recomputing its place from elapsed time, not by adding to its last
// position. The create script stores start, landing point, heading, distance, duration and arc
// height on the instance; the step script advances loc and feeds those fields to CurveMovement for
// x and y. Alongside the arc it works out real_y, the ground line under the flight, from which the
// shadow gets its place and size. Late in the flight it switches the small teal to its catching
// sprite, with catch_artefact as the latch.
constexpr double kDestX = 273, kDestY = 123;
constexpr double kFlight = 50, kArc = 50, kGroundBelow = 10;
constexpr double kCatchAt = 0.65;

}  // namespace rift_crow_artefact

ScriptValue* tsl_Script_RiftCrowArtefactCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    using namespace rift_creatures;
    using namespace rift_crow_artefact;
    namespace var = game::var;
    result->SetReal(0.0);
    Frame frame(__func__);
    StartPausable(self, other, frame);
    frame.Line(3);
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::start_x, x);
    Set(self, var::start_y, y);
    Set(self, var::dest_x, kDestX);
    Set(self, var::dest_y, kDestY);
    Set(self, var::spd, kFlight);
    Set(self, var::real_y, y + kGroundBelow);
    Set(self, var::fake_y, kGroundBelow);
    Set(self, var::dir, Direction(self, other, x, y, kDestX, kDestY));
    Set(self, var::dist, Distance(self, other, x, y, kDestX, kDestY));
    Set(self, var::loc, 0);
    Set(self, var::max_height, kArc);
    Set(self, var::catch_artefact, 0);
    frame.Line(4);
    Set(self, var::shadow, Create(self, other, x, y + kGroundBelow, 0, kArtefactShadow));
    return result;
}

ScriptValue* tsl_Script_RiftCrowArtefact(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace rift_creatures;
    using namespace rift_crow_artefact;
    namespace var = game::var;
    result->SetReal(0.0);
    Frame frame(__func__);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(2);
    const double flight = Get(self, var::spd);
    double loc = Get(self, var::loc);
    // The test comes before the addition, so loc may end a fraction past flight: 49.5 with d = 1
    // becomes 50.5 and then stays there.
    if (Lt(loc, flight)) {
        loc += d;
        Set(self, var::loc, loc);
    }
    frame.Line(3);
    const double sx = Get(self, var::start_x), sy = Get(self, var::start_y);
    // The straight-line distance covered so far, reduced to its vertical part. From a start y of
    // 23 the ground runs from 33 to 133, and at loc 25 it is 23 + 10 + 50 = 83.
    const double ground =
        sy + Get(self, var::fake_y) + LengthY(self, other, Get(self, var::dist) / flight * loc, Get(self, var::dir));
    Set(self, var::real_y, ground);
    frame.Line(4);
    const double dx = Get(self, var::dest_x), dy = Get(self, var::dest_y), high = Get(self, var::max_height);
    const double x = combat::CurveMovement(
        self, other,
        {.x1 = sx, .y1 = sy, .x2 = dx, .y2 = dy, .height = high, .duration = flight, .time = loc, .axis = 0});
    Set(self, var::x, x);
    const double y = combat::CurveMovement(
        self, other,
        {.x1 = sx, .y1 = sy, .x2 = dx, .y2 = dy, .height = high, .duration = flight, .time = loc, .axis = 1});
    Set(self, var::y, y);
    frame.Line(5);
    const int32_t shadow = ShadowOf(self);
    SetOf(shadow, var::x, x);
    // The shadow drifts up to 10 pixels below the ground line over the flight: 5 at loc 25, 10 at
    // loc 50.
    SetOf(shadow, var::y, ground + BuiltinReal(self, other, game::builtin::max, 0.01, loc) / flight * 10);
    frame.Line(6);
    // Full size near the ground, half from 50 pixels up.
    const double above = BuiltinReal(self, other, game::builtin::max, 0, ground - y - 10);
    // An above of 20 gives 0.75 and 40 gives 0.5, where max holds it.
    const double scale = BuiltinReal(self, other, game::builtin::max, 0.5, 1 - 0.0125 * above);
    SetOf(shadow, var::image_xscale, scale);
    SetOf(shadow, var::image_yscale, scale);
    frame.Line(7);
    // The mark is 50 * 0.65 = 32.5. loc stays above it from then on, so without the latch each
    // later step would restart the catch at frame 0 and replay the sound.
    if (Gt(loc, flight * kCatchAt) && Eq(Get(self, var::catch_artefact), 0)) {
        Set(self, var::catch_artefact, 1);
        SetLook(kSmallTeal, game::sprite::s_small_teal_catch_artefact, 0, 0.15);
        Sound(self, other, game::sound::snd_rift_crow_artefact, 14);
    }
    return result;
}
