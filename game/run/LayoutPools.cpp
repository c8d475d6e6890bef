// The pools of hand-made layouts each area draws its levels from, by layout
// number. The level generator picks by position, so each pool's order is
// part of what a run seed repeats.
#include <cmath>
#include <initializer_list>

#include "game/GameCodeRefs.h"
#include "game/RunCalls.h"
#include "game/common/GameScript.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kAreaPools = 6;
constexpr int32_t kLists = 10;

void Fill(CInstance* self, CInstance* other, int32_t pool) {
    script::Value r;
    const double list = script::GetGlobal(var::custom_maps, pool);
    auto add = [&](double layout) { script::Builtin(self, other, r, builtin::ds_list_add, list, layout); };
    auto addRange = [&](int first, int last) {
        for (int layout = first; layout <= last; ++layout) add(layout);
    };
    switch (pool) {
        case 0:
            for (int layout : {2, 4, 8, 10, 11, 12, 13, 14, 15, 18, 19, 31, 32, 17, 36, 48, 49}) add(layout);
            break;
        case 1:
            for (int layout : {0, 1, 3, 9, 20, 21, 27, 37, 38, 33, 34, 35, 45, 46, 47, 50, 62, 63, 64, 65, 66, 67})
                add(layout);
            break;
        case 2:
            for (int layout : {5, 22, 23, 24, 25, 26, 28, 29, 30, 39, 40, 41, 42, 43, 44, 51, 68, 69, 70, 71, 72, 73})
                add(layout);
            break;
        case 3: addRange(85, 103); break;
        case 4:
            addRange(105, 116);
            addRange(121, 131);
            break;
        default: addRange(133, 155); break;
    }
}

void Empty(CInstance* self, CInstance* other, int32_t list) {
    script::Value r;
    script::Builtin(self, other, r, builtin::ds_list_clear, script::GetGlobal(var::custom_maps, list));
}

}  // namespace

// One area's pool refilled (k 0 to 5), or with any other k every list
// emptied and the six pools refilled.
ScriptValue* tsl_Script_ResetCustomMaps(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                        ScriptValue** args) {
    const run::ResetCustomMapsParams params(argc, args);
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double k = params.area(-1);
    for (int32_t pool = 0; pool < kAreaPools; ++pool) {
        if (!script::Eq(k, pool)) continue;
        Empty(self, other, pool);
        Fill(self, other, pool);
        return result;
    }
    frame.Line(2);
    for (int32_t list = 0; list < kLists; ++list) Empty(self, other, list);
    for (int32_t pool = 0; pool < kAreaPools; ++pool) Fill(self, other, pool);
    return result;
}
