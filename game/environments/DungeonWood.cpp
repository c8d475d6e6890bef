// The dungeon's wood crate: one of three crates, each with its matching
// shadow; a break sounds like the other small decor, within the shared budget.
#include "game/environments/Breakable.h"

namespace dungeon_wood {

constexpr int32_t kShadow = game::object::o_dungeon_wood_shadow;
constexpr int32_t kPart = game::object::o_dungeon_wood_part;

inline const breakable::Kind kCrate = {"tsl_Script_DungeonWoodCreate", "tsl_Script_DungeonWoodDestroy", kShadow, kPart,
                                       &game::var::shadow, {443, 444, 445}, {446, 447, 448}, {25, 26}, 4, 1,
                                       false};

}  // namespace dungeon_wood

ScriptValue* tsl_Script_DungeonWoodCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    breakable::Create(self, other, dungeon_wood::kCrate);
    return result;
}

ScriptValue* tsl_Script_DungeonWoodDestroy(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    breakable::Destroy(self, other, dungeon_wood::kCrate);
    return result;
}

// Named in the game's tables but never called: nothing to do.
ScriptValue* tsl_Script_DungeonWood(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    return result;
}
