// A scrap of a broken red forest plant.
#include "game/GameMediaRefs.h"
#include "game/environments/Breakable.h"

namespace redforest_plant_part {

// Gives the shared breakable part code this plant's four pictures; the script names are passed as
// text by each call.
constexpr game::SpriteIndex kSprites[4] = {
    game::sprite::s_redforest_plant_part_dust_1, game::sprite::s_redforest_plant_part_dust_2,
    game::sprite::s_redforest_plant_part_dust_3, game::sprite::s_redforest_plant_part_dust_4};

}  // namespace redforest_plant_part

ScriptValue* tsl_Script_RedForestPlantPartCreate(CInstance* self, CInstance* other, ScriptValue* result,
                                                 int, ScriptValue**) {
    result->SetReal(0.0);
    // No count, hop or spin order is passed, so the defaults of PartCreate apply. The rift bush's
    // piece, with five pictures, passes its count itself; keep that in mind when changing the
    // table's length.
    breakable::PartCreate(self, other, "tsl_Script_RedForestPlantPartCreate", redforest_plant_part::kSprites);
    return result;
}

ScriptValue* tsl_Script_RedForestPlantPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    breakable::PartStep(self, other, "tsl_Script_RedForestPlantPart");
    return result;
}
