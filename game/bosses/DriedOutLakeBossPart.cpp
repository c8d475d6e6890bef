// A lump of the dried-out lake boss's mud: it hops away from the pool as
// bounce debris and is gone when it comes to rest.
#include "game/EffectsCalls.h"
#include "game/bosses/DriedOutLakeBossCommon.h"
#include "game/common/EffectCommon.h"

ScriptValue* tsl_Script_DriedOutLakeBossPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**) {
    using namespace script;
    using namespace lake_boss;
    result->SetReal(0);
    Frame frame(__func__);
    StartPausable(self, other, frame);
    frame.Line(3);
    // Without the mud a piece flies from the room's corner.
    double mx = 0, my = 0;
    if (effect_common::Exists(self, other, kMud)) {
        mx = GetOf(kMud, var::x);
        my = GetOf(kMud, var::y);
    }
    frame.Line(4);
    Set(self, var::sprite_index, BuiltinReal(self, other, builtin::choose, 3297, 3298));
    frame.Line(5);
    const double dir = Direction(self, other, mx, my, Get(self, var::x), Get(self, var::y));
    effect_common::StartBounce(self, other, dir, {1, 2.2, 0.9, 0.92, 1.08, 1.12}, 1, 12, 1, 0.02);
    return result;
}

ScriptValue* tsl_Script_DriedOutLakeBossPart(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    result->SetReal(0);
    Frame frame(__func__);
    if (HeldByPauseAt(self, other, frame, 1)) return result;
    effect_common::Hop(self, other);
    return result;
}
