// A chip of a broken boulder: heavier than a splinter, so it hops lower.
#include "game/GameMediaRefs.h"
#include "game/environments/Breakable.h"

namespace dungeon_boulder_part {

// The create script passes the length as a separate literal 5, so adding or removing a sprite here
// means changing that number too.
constexpr game::SpriteIndex kSprites[5] = {
    game::sprite::s_dungeon_boulder_part_dust_1, game::sprite::s_dungeon_boulder_part_dust_2,
    game::sprite::s_dungeon_boulder_part_dust_3, game::sprite::s_dungeon_boulder_part_dust_4,
    game::sprite::s_dungeon_boulder_part_dust_5};
constexpr double kHop = 22;

}  // namespace dungeon_boulder_part

ScriptValue* tsl_Script_DungeonBoulderPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    result->SetReal(0.0);
    // The shared breakable code does the work; the sprites, hop and script name are all that this
    // chip supplies.
    breakable::PartCreate(self, other, "tsl_Script_DungeonBoulderPartCreate", dungeon_boulder_part::kSprites, 5,
                          dungeon_boulder_part::kHop);
    return result;
}

ScriptValue* tsl_Script_DungeonBoulderPart(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    // PartStep is not handed the result, so the script returns 0 whatever happens there.
    result->SetReal(0.0);
    breakable::PartStep(self, other, "tsl_Script_DungeonBoulderPart");
    return result;
}
