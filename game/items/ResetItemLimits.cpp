// How many pickups of an item a run may make: sixteen repeatable items are
// held to a few, every other id to 99999 (no practical limit).
#include "game/ItemsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/items/ItemCatalogue.h"

namespace reset_item_limits {

constexpr double kNoLimit = 99999;

struct Limit {
    int32_t item;
    double perRun;
};
constexpr Limit kLimits[] = {{3, 2},  {4, 3},  {6, 4},  {17, 5}, {24, 2}, {31, 3}, {33, 3}, {38, 6},
                             {42, 4}, {45, 2}, {53, 3}, {56, 8}, {58, 4}, {62, 4}, {72, 2}, {75, 2}};

}  // namespace reset_item_limits

ScriptValue* tsl_Script_ResetItemLimits(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    const items::ResetItemLimitsParams params(argc, args);
    using namespace script;
    namespace here = reset_item_limits;
    Frame frame(__func__);
    result->SetReal(here::kNoLimit);
    int32_t id = 0;
    if (!items::WholeIdArgument(params.id(), id)) return result;
    for (const here::Limit& limit : here::kLimits)
        if (limit.item == id) result->SetReal(limit.perRun);
    return result;
}
