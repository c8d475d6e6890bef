// The results screen's item pictures: the sprite that shows an item in a
// player's results grid, 0 for anything that is no item (the default a
// caller can tell from a picture).
#include "game/GameMediaRefs.h"
#include "game/ItemsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/items/ItemCatalogue.h"

namespace switch_items_for_end {

// Items 0-76, by id.
constexpr game::SpriteIndex kPictures[77] = {
    2410, 2414, 2418, 2422, 2426, 2622, 2430, 2434, 2438, 2442,
    2446, 2450, 2454, 2458, 2462, 2466, 2470, 2474, 2482, 2486,
    2490, 2494, 2498, 2502, 2506, 2510, 2514, 2518, 2522, 2526,
    2530, 2534, 2538, 2542, 2546, 2550, 2554, 2558, 2562, 2566,
    2570, 2574, 2578, 2582, 2586, 2590, 2594, 2598, 2602, 2606,
    2610, 2614, 2618, 2626, 2630, 2634, 2638, 2642, 2646, 2650,
    2654, 2658, 2662, 2666, 2670, 2674, 2678, 2682, 2686, 2690,
    2694, 2698, 2702, 2706, 2710, 2714, 2718,
};

}  // namespace switch_items_for_end

ScriptValue* tsl_Script_SwitchItemsForEnd(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    const items::SwitchItemsForEndParams params(argc, args);
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0);
    int32_t id = 0;
    if (!items::WholeIdArgument(params.id(), id)) return result;
    // Outside the table the result stays 0: no item's picture stands in.
    if (id >= 0 && id <= 76) result->SetReal(switch_items_for_end::kPictures[id]);
    return result;
}
