// A bit shed by a flying heart: it turns a little once, then drifts, spins
// and shrinks until it is gone.
#include "game/GameMediaRefs.h"
#include "game/abilities/AbilityObjectSupport.h"

// Gives a new instance random motion, then moves, turns and shrinks it step by step until it
// destroys itself. The two scripts meet only in the instance's variables: the Create fills in the
// speeds and the first_time flag that the step reads, so it has to run first. The first unpaused
// step only adjusts the heading, and movement starts on the one after.
ScriptValue* tsl_Script_AdditionalHpPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    using ability_objects::RandomRange;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::first_time, 1);
    frame.Line(4);
    Set(self, var::dir, 0);
    frame.Line(5);
    Set(self, var::spd, RandomRange(self, other, 0.1, 1));
    frame.Line(6);
    // The sign is drawn apart from the size, so bits spin either way at 0.1 to 4 degrees a step
    // and none stands still.
    const double turn = BuiltinReal(self, other, builtin::choose, 1, -1);
    Set(self, var::rot_spd, turn * RandomRange(self, other, 0.1, 4));
    frame.Line(7);
    // From a scale of 1, with d at 1, the bit lasts about twenty steps.
    Set(self, var::scale_spd, 0.05);
    frame.Line(8);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, builtin::choose, game::sprite::s_additional_hp_part_bullet_red_1,
                    game::sprite::s_additional_hp_part_bullet_pink_2, game::sprite::s_additional_hp_part_bullet_red_3));
    frame.Line(9);
    // irandom includes its upper bound, so 359 gives each whole degree once; 360 would repeat 0.
    Set(self, var::image_angle, BuiltinReal(self, other, builtin::irandom, 359));
    return result;
}

ScriptValue* tsl_Script_AdditionalHpPart(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace script;
    using namespace ability_objects;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    // Checked before first_time, so a paused step does not use up the turn.
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // The heart hands over its heading after the Create: the turn waits a step.
    if (Eq(Get(self, var::first_time), 1)) {
        Set(self, var::first_time, 0);
        // Added to the heading already there: 90 becomes something from 70 to 110.
        Set(self, var::dir, Get(self, var::dir) + IrandomRange(self, other, -20, 20));
        return result;
    }
    frame.Line(4);
    const double spd = Get(self, var::spd), dir = Get(self, var::dir);
    Set(self, var::x, Get(self, var::x) + LengthX(self, other, spd * d, dir));
    Set(self, var::y, Get(self, var::y) + LengthY(self, other, spd * d, dir));
    frame.Line(5);
    // The spin is per step, whatever the frame time.
    Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::rot_spd));
    frame.Line(6);
    const double scale = Get(self, var::image_xscale) - Get(self, var::scale_spd) * d;
    // Tested before the scale is stored: 0.04 less 0.05 ends the bit, where a negative scale would
    // draw it mirrored.
    if (Le(scale, 0)) {
        script::BuiltinReal(self, other, game::builtin::instance_destroy);
        return result;
    }
    Set(self, var::image_xscale, scale);
    frame.Line(7);
    Set(self, var::image_yscale, Get(self, var::image_xscale));
    return result;
}
