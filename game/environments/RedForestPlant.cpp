// The red forest's breakable plant: three looks with matching shadows.
#include "game/environments/Breakable.h"

namespace redforest_plant {

// Describes the plant once, as a breakable::Kind, and passes that same description to the shared
// code when a plant is made and when it breaks.
constexpr int32_t kShadow = game::object::o_redforest_plant_shadow;
constexpr int32_t kPart = game::object::o_redforest_plant_part;

// The fields are filled by position, so their order must follow breakable::Kind. Looks and shadows
// pair up by place: the second look, 251, goes with the second shadow, 252.
inline const breakable::Kind kPlant = {"tsl_Script_RedForestPlantCreate", "tsl_Script_RedForestPlantDestroy", kShadow,
                                       kPart, &game::var::plant_shadow_id, {249, 251, 253}, {250, 252, 254}, {16, 17},
                                       4, 1, false};

}  // namespace redforest_plant

ScriptValue* tsl_Script_RedForestPlantCreate(CInstance* self, CInstance* other, ScriptValue* result,
                                             int, ScriptValue**) {
    result->SetReal(0.0);
    breakable::Create(self, other, redforest_plant::kPlant);
    return result;
}

ScriptValue* tsl_Script_RedForestPlantDestroy(CInstance* self, CInstance* other, ScriptValue* result,
                                              int, ScriptValue**) {
    result->SetReal(0.0);
    breakable::Destroy(self, other, redforest_plant::kPlant);
    return result;
}
