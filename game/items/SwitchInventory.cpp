// The pause screen's inventory icons: the sprite that shows an item or an
// artefact in a player's strip, 0 for anything else.
#include "game/GameMediaRefs.h"
#include "game/ItemsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/items/ItemCatalogue.h"

namespace switch_inventory {

// Items 0-76, then artefacts 1000-1074, by id. An item's icon sits two
// sprites after its results picture.
constexpr game::SpriteIndex kItemIcons[77] = {
    2412, 2416, 2420, 2424, 2428, 2624, 2432, 2436, 2440, 2444,
    2448, 2452, 2456, 2460, 2464, 2468, 2472, 2476, 2484, 2488,
    2492, 2496, 2500, 2504, 2508, 2512, 2516, 2520, 2524, 2528,
    2532, 2536, 2540, 2544, 2548, 2552, 2556, 2560, 2564, 2568,
    2572, 2576, 2580, 2584, 2588, 2592, 2596, 2600, 2604, 2608,
    2612, 2616, 2620, 2628, 2632, 2636, 2640, 2644, 2648, 2652,
    2656, 2660, 2664, 2668, 2672, 2676, 2680, 2684, 2688, 2692,
    2696, 2700, 2704, 2708, 2712, 2716, 2720,
};
constexpr game::SpriteIndex kArtefactIcons[75] = {
    2724, 2728, 2732, 2736, 2740, 2744, 2748, 2752, 2756, 2760,
    2764, 2768, 2772, 2776, 2780, 2784, 2804, 2788, 2808, 2792,
    2796, 2800, 2812, 2816, 2820, 2824, 2840, 2836, 2828, 2832,
    2844, 2848, 2852, 2856, 2860, 2864, 2868, 2872, 2876, 2880,
    2884, 2888, 2892, 2896, 2900, 2904, 2908, 2912, 2916, 2920,
    2924, 2928, 2932, 2936, 2940, 2944, 2948, 2955, 2959, 2963,
    2967, 2971, 2975, 2980, 2984, 2988, 2992, 2996, 3000, 3004,
    3008, 3013, 3017, 3021, 3025,
};

}  // namespace switch_inventory

ScriptValue* tsl_Script_SwitchInventory(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    const items::SwitchInventoryParams params(argc, args);
    using namespace script;
    namespace here = switch_inventory;
    Frame frame(__func__);
    result->SetReal(0);
    int32_t id = 0;
    if (!items::WholeIdArgument(params.id(), id)) return result;
    if (id >= 0 && id <= 76) result->SetReal(here::kItemIcons[id]);
    if (id >= 1000 && id <= 1074) result->SetReal(here::kArtefactIcons[id - 1000]);
    return result;
}
