// A drop of the lump's liquid: one of the blobs that burst out when a lump
// dies, hopping off in a direction of its own until it is gone.
#include "game/EffectsCalls.h"
#include "game/EnemyProjectilesCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

namespace lump_liquid {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kJitter = 2;  // pixels each way from where the lump died
constexpr double kLook0 = 1888, kLook1 = 1889, kLook2 = 1890;
// The hop: one bounce, from 28 px up, removing itself when it is done.
constexpr double kBounces = 1, kHopHeight = 28, kRemovesItself = 1, kShrink = 0.015;
constexpr double kSlowest = 0.2, kFastest = 0.5;
constexpr double kRiseLeast = 0.9, kRiseMost = 0.92, kFallLeast = 1.08, kFallMost = 1.12;

}  // namespace lump_liquid

ScriptValue* tsl_Script_LumpLiquidCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace lump_liquid;
    Frame frame(__func__);
    result->SetReal(0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::x, Get(self, var::x) + BuiltinReal(self, other, builtin::irandom_range, -kJitter, kJitter));
    Set(self, var::y, Get(self, var::y) + BuiltinReal(self, other, builtin::irandom_range, -kJitter, kJitter));
    frame.Line(4);
    Set(self, var::sprite_index, BuiltinReal(self, other, builtin::choose, kLook0, kLook1, kLook2));
    frame.Line(5);
    // The draws in the order the hop takes its settings.
    effect_common::StartRandomBounce(self, other, {kSlowest, kFastest, kRiseLeast, kRiseMost, kFallLeast, kFallMost}, kBounces, kHopHeight, kRemovesItself, kShrink);
    return result;
}

ScriptValue* tsl_Script_LumpLiquid(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    effect_common::Hop(self, other);
    return result;
}

void tsl_Object_o_lump_liquid_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::LumpLiquidCreate(self, other);
}

void tsl_Object_o_lump_liquid_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::LumpLiquid(self, other);
}
