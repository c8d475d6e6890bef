// A splinter of a broken wood crate.
#include "game/GameMediaRefs.h"
#include "game/environments/Breakable.h"

namespace dungeon_wood_part {

// Starts and moves a splinter through the shared breakable code; the two scripts supply only the
// crate's dust sprites, the hop and their own names.
constexpr game::SpriteIndex kSprites[5] = {
    game::sprite::s_dungeon_wood_part_dust_1, game::sprite::s_dungeon_wood_part_dust_2,
    game::sprite::s_dungeon_wood_part_dust_3, game::sprite::s_dungeon_wood_part_dust_4,
    game::sprite::s_dungeon_wood_part_dust_5};
constexpr double kHop = 28;

}  // namespace dungeon_wood_part

ScriptValue* tsl_Script_DungeonWoodPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    result->SetReal(0.0);
    // The 5 is the length of kSprites, passed apart from the array, so the two must change
    // together.
    breakable::PartCreate(self, other, "tsl_Script_DungeonWoodPartCreate", dungeon_wood_part::kSprites, 5,
                          dungeon_wood_part::kHop);
    return result;
}

ScriptValue* tsl_Script_DungeonWoodPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    // The step passes neither sprites nor hop, so both take effect through creation.
    breakable::PartStep(self, other, "tsl_Script_DungeonWoodPart");
    return result;
}
