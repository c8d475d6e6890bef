// A bubble of an acid puddle: it plays its animation once where it rose and
// is gone, counting itself off its puddle when the puddle is still there.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_AcidBubbeCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    Set(self, var::puddle_id, 0);
    Set(self, var::depth, -Get(self, var::y));
    Set(self, var::delta_image_speed, BuiltinReal(self, other, builtin::random_range, 0.1, 0.3));
    Set(self, var::sprite_index,
        BuiltinReal(self, other, builtin::choose, game::sprite::s_acid_bubble_bubbe_1,
                    game::sprite::s_acid_bubble_bubbe_2));
    return result;
}

ScriptValue* tsl_Script_AcidBubbleEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Only an instance id names the puddle: a bubble nobody gave a puddle
    // keeps 0, which would name every instance of object 0.
    const double puddle = Get(self, var::puddle_id);
    CInstance* p = puddle >= 100000 ? InstanceHash::Find(Real_ToInt32(puddle)) : nullptr;
    if (p && (p->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated)) == 0)
        Set(p, var::bubbles, Get(p, var::bubbles) - 1);
    frame.Line(2);
    Value r;
    Builtin(self, other, r, game::builtin::instance_destroy);
    return result;
}
