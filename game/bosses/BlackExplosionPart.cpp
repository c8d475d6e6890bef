// The black explosion's debris, thrown out on arcs to hang near their tops
// until called back along them, and its one-shot lightning.
#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/bosses/BlackExplosionFamily.h"

namespace black_explosion_part {

using namespace black_explosion;

// The piece's place on its arc at its progress: the ground line under it
// (for sorting) and the point of the curve, sorted once below the centre.
void Place(CInstance* self, CInstance* other) {
    using namespace script;
    // spd is the length of the flight, not a speed: loc counts from 0 up to spd, and the curve
    // takes them as time and duration.
    const double spd = Get(self, var::spd), loc = Get(self, var::loc);
    const double sx = Get(self, var::start_x), sy = Get(self, var::start_y);
    const double dx = Get(self, var::dest_x), dy = Get(self, var::dest_y), height = Get(self, var::max_height);
    // The ground point covers dist evenly over the flight. With dist 75, spd 15 and loc 6 it lies
    // 75 / 15 * 6 = 30 along dir from the start.
    const double realY = sy + LengthY(self, other, Get(self, var::dist) / spd * loc, Get(self, var::dir));
    Set(self, var::real_y, realY);
    const double x = combat::CurveMovement(
        self, other,
        {.x1 = sx, .y1 = sy, .x2 = dx, .y2 = dy, .height = height, .duration = spd, .time = loc, .axis = 0});
    const double y = combat::CurveMovement(
        self, other,
        {.x1 = sx, .y1 = sy, .x2 = dx, .y2 = dy, .height = height, .duration = spd, .time = loc, .axis = 1});
    Set(self, var::x, x);
    Set(self, var::y, y);
    // A lower depth draws in front, so a piece whose ground line is further down the screen covers
    // those behind it: realY 200 gives -208. While y is at or above min_y on screen, the last
    // depth stays.
    if (Gt(y, Get(self, var::min_y))) Set(self, var::depth, -realY - 8);
}

}  // namespace black_explosion_part

// Leaves the arc's ends at 0. They depend on dir and high, which the first unpaused step reads, so
// a creator has to write both before that step.
ScriptValue* tsl_Script_BlackExplosionPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    using namespace black_explosion;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    Set(self, var::first_time, 1);
    frame.Line(3);
    Set(self, var::sprite_index,
        BuiltinReal(
            self, other, builtin::choose, game::sprite::s_black_explosion_part_dark_shard_1,
            game::sprite::s_black_explosion_part_dark_shard_2, game::sprite::s_black_explosion_part_dark_shard_3,
            game::sprite::s_black_explosion_part_dark_shard_4, game::sprite::s_black_explosion_part_dark_shard_5,
            game::sprite::s_black_explosion_part_dark_shard_6, game::sprite::s_black_explosion_part_dark_shard_7));
    frame.Line(4);
    Set(self, var::spd, 15);
    Set(self, var::real_y, Get(self, var::y));
    for (const VariableRefEntry* v : {&var::dir, &var::dist, &var::loc}) Set(self, *v, 0);
    // loc_mp is the pace at which loc moves per step. It starts at full pace, and the step script
    // changes it from there.
    Set(self, var::loc_mp, 1);
    Set(self, var::max_height, IrandomRange(self, other, 40, 60));
    frame.Line(5);
    for (const VariableRefEntry* v : {&var::start_x, &var::start_y, &var::dest_x, &var::dest_y, &var::min_y, &var::high,
                                      &var::move_back, &var::stage})
        Set(self, *v, 0);
    return result;
}

ScriptValue* tsl_Script_BlackExplosionPart(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    using namespace black_explosion;
    using black_explosion_part::Place;
    Frame frame(__func__);
    // Set before anything else, so that each early return below leaves a number in the result.
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    if (Eq(Get(self, var::first_time), 1)) {
        frame.Line(3);
        Set(self, var::first_time, 0);
        const double dir = Get(self, var::dir);
        // The push comes before start_x and start_y are stored, so the arc itself begins 5 out
        // from where the piece was created.
        Move(self, other, 5, dir);
        // A high piece goes up steeply and lands close by.
        double length = 10;
        if (Eq(Get(self, var::high), 0))
            length = IrandomRange(self, other, 60, 80);
        else
            Set(self, var::max_height, 90);
        const double x = Get(self, var::x), y = Get(self, var::y);
        Set(self, var::start_x, x);
        Set(self, var::start_y, y);
        const double dx = x + LengthX(self, other, length, dir), dy = y + LengthY(self, other, length, dir);
        Set(self, var::dest_x, dx);
        Set(self, var::dest_y, dy);
        const double realY = Get(self, var::real_y);
        // From here on dir and dist describe the ground line to the landing point, no longer the
        // direction the creator gave, so the launch above must read dir first.
        Set(self, var::dir, Direction(self, other, x, realY, dx, dy));
        Set(self, var::dist, Distance(self, other, x, realY, dx, dy));
        // The arc starts on the next step, once both of its ends are stored.
        return result;
    }
    const double stage = Get(self, var::stage);
    double loc = Get(self, var::loc), pace = Get(self, var::loc_mp);
    if (Eq(stage, 0)) {
        frame.Line(4);
        // Place reads loc back from the instance, so the new value is stored first. At d = 1 the
        // pace falls 1, 0.94, 0.88 and so on, which brings loc to about 8.84 of 15 after 17 steps.
        // From there it creeps on by 0.005 a step.
        if (Lt(loc, Get(self, var::spd))) Set(self, var::loc, loc + pace * d);
        Place(self, other);
        // Fast at first, then a crawl near the top.
        Set(self, var::loc_mp, Gt(pace - 0.06 * d, 0.005) ? pace - 0.06 * d : 0.005);
        if (Eq(Get(self, var::move_back), 1)) {
            // The call is used up here, so that a move_back seen later in stage 1 can only be a
            // second call. The local stage is still 0, so the way back begins on the next step.
            Set(self, var::move_back, 0);
            Set(self, var::stage, 1);
        }
    } else if (Eq(stage, 1)) {
        frame.Line(5);
        // Runs the same arc backwards by lowering loc. When the next step would reach 0 the piece
        // is destroyed, and Place then works from the loc it still had.
        if (Gt(loc - pace * d, 0))
            Set(self, var::loc, loc - pace * d);
        else
            effect_common::Destroy(self, other);
        Place(self, other);
        // The second call hurries it home.
        const double speedUp = Eq(Get(self, var::move_back), 0) ? 0.001 : 0.1;
        // The pace picks up from the crawl and is capped at 0.5. From 0.005 that takes about 495
        // steps at 0.001 each, but only five at 0.1 after the second call.
        Set(self, var::loc_mp, Lt(pace + speedUp * d, 0.5) ? pace + speedUp * d : 0.5);
    }
    return result;
}

ScriptValue* tsl_Script_BlackExplosionLightningCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**) {
    using namespace script;
    using namespace black_explosion;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, builtin::choose, game::sprite::s_black_explosion_part_lightning_1,
                    game::sprite::s_black_explosion_part_lightning_2));
    frame.Line(4);
    // Each bolt gets its own rate, so bolts created together do not play in lockstep.
    Set(self, var::delta_image_speed, RandomRange(self, other, 0.18, 0.24));
    return result;
}
