// A piece of the ground thrown up by the stack attack's hit: it hops twice,
// shrinks and is gone, by the shared hop of the debris.
#include "game/EffectsCalls.h"
#include "game/common/EventRows.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

namespace stack_ground_part {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kLook0 = 2379, kLook1 = 2380;
constexpr double kSmallest = 0.5, kLargest = 1;
// The hop: two bounces from 14 px up; the hop itself ends the piece.
constexpr double kBounces = 2, kHopHeight = 14, kRemovesItself = 0, kShrink = 0.04;
constexpr double kSlowest = 0.6, kFastest = 1;
constexpr double kRiseLeast = 0.87, kRiseMost = 0.9, kFallLeast = 1.08, kFallMost = 1.12;

}  // namespace stack_ground_part

ScriptValue* tsl_Script_StackGroundPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    using namespace stack_ground_part;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    event_rows::Inherited(self, other);
    Set(self, var::pause_started, 0);
    frame.Line(2);
    Set(self, var::sprite_index, BuiltinReal(self, other, builtin::choose, kLook0, kLook1));
    frame.Line(3);
    const double scale = BuiltinReal(self, other, builtin::random_range, kSmallest, kLargest);
    Set(self, var::image_xscale, scale);
    Set(self, var::image_yscale, scale);
    frame.Line(4);
    // The draws in the order the hop takes its settings.
    effect_common::StartRandomBounce(self, other, {kSlowest, kFastest, kRiseLeast, kRiseMost, kFallLeast, kFallMost}, kBounces, kHopHeight, kRemovesItself, kShrink);
    return result;
}

ScriptValue* tsl_Script_StackGroundPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    effect_common::Hop(self, other);
    return result;
}
