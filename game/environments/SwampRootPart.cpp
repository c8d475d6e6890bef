// A splinter of broken swamp roots.
#include "game/GameMediaRefs.h"
#include "game/environments/Breakable.h"

namespace swamp_root_part {

// Gives a root splinter its Create and Step by passing the shared breakable part code this table
// of four dust sprites and the running script's name.
constexpr game::SpriteIndex kSprites[4] = {
    game::sprite::s_swamp_root_part_dust_1, game::sprite::s_swamp_root_part_dust_2,
    game::sprite::s_swamp_root_part_dust_3, game::sprite::s_swamp_root_part_dust_4};

}  // namespace swamp_root_part

ScriptValue* tsl_Script_RootPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    // The name is written out by hand, so it must be changed together with the function's.
    breakable::PartCreate(self, other, "tsl_Script_RootPartCreate", swamp_root_part::kSprites);
    return result;
}

ScriptValue* tsl_Script_RootPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    breakable::PartStep(self, other, "tsl_Script_RootPart");
    return result;
}
