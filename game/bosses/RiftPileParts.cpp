// What flies from a pile: the small chunk that slides and shrinks away (from
// an eaten pile and the small teal's arrival), and the spinning chunks that
// hop as debris from a crushed pile and from a burst one.
#include "game/EffectsCalls.h"
#include "game/bosses/RiftCreatures.h"
#include "game/common/EffectCommon.h"

namespace rift_pile_parts {

namespace var = game::var;
using namespace rift_creatures;

// The spinning chunk's start: its spin, its look, and a hop in any
// direction (a bursting pile turns it afterwards).
void StartChunk(CInstance* self, CInstance* other, script::Frame& frame, double spdLo, double spdHi, double hop) {
    using namespace script;
    // Both kinds of spinning chunk start here; their create scripts differ just in the speed range
    // and hop height they pass.
    StartPausable(self, other, frame);
    frame.Line(3);
    // The sign is chosen apart from the size, so the spin is 4 to 10 either way and never close to
    // zero.
    const double spin = IrandomRange(self, other, 4, 10);
    Set(self, var::rot_speed, spin * BuiltinReal(self, other, game::builtin::choose, -1.0, 1.0));
    frame.Line(4);
    Set(self, var::sprite_index, BuiltinReal(self, other, game::builtin::choose, 2303.0, 2304.0, 2305.0, 2306.0, 2307.0));
    frame.Line(5);
    effect_common::StartRandomBounce(self, other, {spdLo, spdHi, 0.87, 0.9, 1.08, 1.12}, 2, hop, 0, 0.03);
}

void StepChunk(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    const double d = Dtr();
    // Returning here leaves the hop and the spin where they were until the pause ends.
    if (HeldByPause(self, other, frame)) return;
    effect_common::HopAndSpin(self, other, frame, 2, d);
}

}  // namespace rift_pile_parts

ScriptValue* tsl_Script_RiftPilePartCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace rift_pile_parts;
    result->SetReal(0.0);
    Frame frame(__func__);
    StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::sprite_index, BuiltinReal(self, other, game::builtin::choose, 2281.0, 2282.0, 2283.0, 2284.0));
    frame.Line(4);
    Set(self, var::spd, RandomRange(self, other, 0.5, 2));
    frame.Line(5);
    // A starting value that the creator can replace: the small teal's Arrive writes a heading of 0
    // to 120 into each part once Create has returned it.
    Set(self, var::dir, 0);
    frame.Line(6);
    Set(self, var::scale_down, RandomRange(self, other, 0.03, 0.04));
    return result;
}

ScriptValue* tsl_Script_RiftPilePart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace rift_pile_parts;
    result->SetReal(0.0);
    Frame frame(__func__);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(2);
    // Only the horizontal scale is read; both axes are written from it below, which keeps the part
    // in proportion.
    const double scale = Get(self, var::image_xscale), shrink = Get(self, var::scale_down) * d;
    const double spd = Get(self, var::spd);
    // Whichever limit is met first ends the part, and the size is tested as it would be after this
    // step. With d = 1 and a start scale of 1, a scale_down of 0.04 ends it on the 23rd test, at
    // 0.08. With 0.03 and a speed of 0.5, the speed gives out first, falling to about 0.048 after
    // 28 steps.
    if (Gt(scale - shrink, 0.1) && Gt(spd, 0.05)) {
        frame.Line(21);
        const double dir = Get(self, var::dir);
        Set(self, var::x, Get(self, var::x) + LengthX(self, other, spd * d, dir));
        Set(self, var::y, Get(self, var::y) + LengthY(self, other, spd * d, dir));
        frame.Line(22);
        Set(self, var::image_xscale, scale - shrink);
        Set(self, var::image_yscale, scale - shrink);
        frame.Line(23);
        // Raising 0.92 to the power d keeps the slowing independent of step length: two steps of
        // 0.5 multiply the speed by 0.92 in total, as one step of 1 does.
        Set(self, var::spd, spd * BuiltinReal(self, other, game::builtin::power, 0.92, d));
    } else {
        frame.Line(3);
        effect_common::Destroy(self, other);
    }
    return result;
}

ScriptValue* tsl_Script_RiftPileBigPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    result->SetReal(0.0);
    script::Frame frame(__func__);
    // Slower than a burst pile's chunks but from higher up: 35 pixels against 20.
    rift_pile_parts::StartChunk(self, other, frame, 0.4, 0.8, 35);
    return result;
}

ScriptValue* tsl_Script_RiftPileBigPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    script::Frame frame(__func__);
    rift_pile_parts::StepChunk(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_RiftPileFinalPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    result->SetReal(0.0);
    script::Frame frame(__func__);
    // The bursting pile sets dir on each of these after creation, within 30 degrees of its
    // explode_dir.
    rift_pile_parts::StartChunk(self, other, frame, 0.8, 2, 20);
    return result;
}

ScriptValue* tsl_Script_RiftPileFinalPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    script::Frame frame(__func__);
    rift_pile_parts::StepChunk(self, other, frame);
    return result;
}
