// The crystal gun's effects: blue sparks off the muzzle, blue explosions where
// the beam ends on something, and the spinning end sparks each explosion
// brings. The engine draws them with the scale, angle and alpha set here.
#include "game/common/GameScript.h"
#include "game/common/PlayerBullet.h"

namespace crystal_effects {

using namespace script;
namespace var = game::var;
namespace builtin = game::builtin;

// Animates three short-lived objects: a create script sets the starting values and a step script
// advances them by dtr. The step scripts return before changing anything while the pause holds
// them, so age, size and speed stand still with the game. Creating an explosion also creates an
// end spark at the same spot, and from then on the two run independently. The step scripts destroy
// their own instance, so a creator need not keep track of it. The object events at the end forward
// to these scripts by row.
constexpr int32_t kCrystalEndSpark = game::object::o_crystal_end_spark;
constexpr double kEndSparkDepth = -997;

}  // namespace crystal_effects

ScriptValue* tsl_Script_BlueSparkCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace crystal_effects;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    // The creator gives the direction; left alone the spark flies along +x.
    Set(self, var::dir, 0);
    frame.Line(4);
    // The speed is drawn per spark, so sparks made in the same moment spread out instead of moving
    // as one ring.
    Set(self, var::spd, BuiltinReal(self, other, builtin::random_range, 0.5, 2));
    frame.Line(5);
    Set(self, var::frame, 0);
    return result;
}

ScriptValue* tsl_Script_BlueSpark(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace crystal_effects;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    const double dtr = GetGlobal(var::dtr);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(1);
    // var::frame is the spark's age, counted in dtr; the local `frame` is the script's call frame
    // and has nothing to do with it.
    Set(self, var::frame, Get(self, var::frame) + dtr);
    frame.Line(2);
    const double length = Get(self, var::spd) * dtr;
    // Moves at the speed from before this step's slowdown. At dtr 1 a spark that starts at speed 2
    // covers about 35 pixels in its life.
    player_bullet::Move(self, other, length, Get(self, var::dir));
    frame.Line(3);
    // The same slowdown per second whatever the frame rate.
    Set(self, var::spd, Get(self, var::spd) * BuiltinReal(self, other, builtin::power, 0.95, dtr));
    frame.Line(4);
    if (Gt(Get(self, var::frame), 40)) Builtin(self, other, r, builtin::instance_destroy);
    frame.Line(5);
    // Alpha reaches 0.5 at age 20 and 0 at age 40, so the age limit above removes the spark just
    // as it has faded out. instance_destroy does not leave the script, so this line still runs on
    // the last step.
    Set(self, var::image_alpha, 1 - Get(self, var::frame) * 0.025);
    return result;
}

ScriptValue* tsl_Script_BlueExplosionCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace crystal_effects;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::frame, 0);
    Set(self, var::circle_size, 0);
    Set(self, var::spd, 0.05);
    frame.Line(4);
    // Unseen until its first unpaused step gives it a size.
    Set(self, var::image_xscale, 0);
    Set(self, var::image_yscale, 0);
    frame.Line(5);
    // The end spark is created at once, so it already shows while the explosion still has size 0.
    Builtin(self, other, r, builtin::instance_create_depth, Get(self, var::x), Get(self, var::y), kEndSparkDepth,
            kCrystalEndSpark);
    return result;
}

ScriptValue* tsl_Script_BlueExplosion(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace crystal_effects;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    const double dtr = GetGlobal(var::dtr);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(1);
    Set(self, var::frame, Get(self, var::frame) + dtr);
    // Growth: at dtr 1 the size goes 0.5, 1 and then stays capped at 1 until the age reaches 4.
    // The cap matters at a large dtr, where 0.5 * dtr could overshoot.
    if (Lt(Get(self, var::frame), 4)) {
        frame.Line(2);
        Set(self, var::circle_size, Get(self, var::circle_size) + 0.5 * dtr);
        if (Gt(Get(self, var::circle_size), 1)) Set(self, var::circle_size, 1);
    } else {
        frame.Line(3);
        // Shrinking: 0.05 per dtr takes a full circle down in about twenty steps at dtr 1. The
        // size is tested before it is reduced, so the destroy comes on the step after it has run
        // out.
        if (Le(Get(self, var::circle_size), 0))
            Builtin(self, other, r, builtin::instance_destroy);
        else
            Set(self, var::circle_size, Get(self, var::circle_size) - Get(self, var::spd) * dtr);
    }
    frame.Line(4);
    Set(self, var::image_xscale, Get(self, var::circle_size));
    Set(self, var::image_yscale, Get(self, var::circle_size));
    return result;
}

ScriptValue* tsl_Script_CrystalEndSparkCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace crystal_effects;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    // The sign alone is stored; the step script multiplies it by 3 degrees per dtr.
    Set(self, var::spin_dir, BuiltinReal(self, other, builtin::choose, -1, 1));
    frame.Line(4);
    // irandom includes its upper bound, so 0 and 360 can both come up and mean the same angle.
    Set(self, var::image_angle, BuiltinReal(self, other, builtin::irandom, 360));
    frame.Line(5);
    Set(self, var::sprite_index, BuiltinReal(self, other, builtin::choose, 1046, 1047, 1048, 1049));
    return result;
}

ScriptValue* tsl_Script_CrystalEndSpark(CInstance* self, CInstance* other, ScriptValue* result, int,
                                        ScriptValue**) {
    using namespace crystal_effects;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    const double dtr = GetGlobal(var::dtr);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(1);
    Set(self, var::image_angle, Get(self, var::image_angle) + 3 * Get(self, var::spin_dir) * dtr);
    frame.Line(2);
    // Starting from the engine's default scale of 1, the spark falls to the 0.1 limit below in
    // about eighteen steps at dtr 1.
    Set(self, var::image_xscale, Get(self, var::image_xscale) - 0.05 * dtr);
    Set(self, var::image_yscale, Get(self, var::image_yscale) - 0.05 * dtr);
    frame.Line(3);
    if (Lt(Get(self, var::image_xscale), 0.1)) Builtin(self, other, r, builtin::instance_destroy);
    return result;
}

// This and the handlers below run one script each through its row; a handler must name the row
// that belongs to its own event, as nothing here checks the pairing.
void tsl_Object_o_blue_spark_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::BlueSparkCreate);
}

void tsl_Object_o_blue_spark_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::BlueSpark);
}

void tsl_Object_o_blue_explosion_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::BlueExplosionCreate);
}

void tsl_Object_o_blue_explosion_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::BlueExplosion);
}

void tsl_Object_o_crystal_end_spark_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::CrystalEndSparkCreate);
}

void tsl_Object_o_crystal_end_spark_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::ScriptReal(self, other, game::row::CrystalEndSpark);
}
