// One piece of a hidden door's rock: scattered from the burst point, turned
// and spun, it hops away downwards on the shared bouncing motion.
#include "game/EffectsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_DoorsHiddenRockCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    static constexpr double kRubble[6][5] = {
        {17, 18, 19, 20, 21},      {109, 110, 111, 112, 113}, {193, 194, 195, 196, 197},
        {286, 287, 288, 289, 290}, {374, 375, 376, 377, 378}, {481, 482, 483, 484, 485},
    };
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::image_angle, BuiltinReal(self, other, builtin::irandom, 359));
    frame.Line(4);
    Set(self, var::start_x, Get(self, var::x));
    Set(self, var::start_y, Get(self, var::y) - 10);
    frame.Line(5);
    Set(self, var::x, Get(self, var::x) + BuiltinReal(self, other, builtin::random_range, -12, 12));
    Set(self, var::y, Get(self, var::y) + BuiltinReal(self, other, builtin::random_range, -8, 8));
    frame.Line(6);
    const double spin = BuiltinReal(self, other, builtin::irandom_range, 4, 10);
    Set(self, var::rot_speed, spin * BuiltinReal(self, other, builtin::choose, -1, 1));
    frame.Line(7);
    // Any area but the five others shows the swamp's rubble.
    const double world = GetGlobal(var::world_number);
    int32_t area = 0;
    for (int32_t a = 1; a < 6; ++a)
        if (Eq(world, a)) area = a;
    const double* rubble = kRubble[area];
    Set(self, var::sprite_index,
        BuiltinReal(self, other, builtin::choose, rubble[0], rubble[1], rubble[2], rubble[3], rubble[4]));
    frame.Line(8);
    // The motion's arguments are drawn in their order.
    const double dir = BuiltinReal(self, other, builtin::point_direction, Get(self, var::start_x),
                                   Get(self, var::start_y), Get(self, var::x), Get(self, var::y));
    effect_common::StartBounce(self, other, dir, {0.5, 1.1, 0.87, 0.9, 1.08, 1.12}, 2, 35, 0, 0.03);
    return result;
}
