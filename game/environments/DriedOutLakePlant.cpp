// The dried-out lake's breakable plant: three looks with matching shadows;
// its scraps are told which look they came from, so they match it.
#include "game/environments/Breakable.h"

namespace driedoutlake_plant {

constexpr int32_t kShadow = game::object::o_driedoutlake_plant_shadow;
constexpr int32_t kPart = game::object::o_driedoutlake_plant_part;

inline const breakable::Kind kPlant = {"tsl_Script_DriedOutLakePlantCreate", "tsl_Script_DriedOutLakePlantDestroy",
                                       kShadow, kPart, &game::var::shadow, {338, 339, 340}, {341, 342, 343},
                                       {22, 23}, 4, 1, true};

}  // namespace driedoutlake_plant

ScriptValue* tsl_Script_DriedOutLakePlantCreate(CInstance* self, CInstance* other, ScriptValue* result,
                                                int, ScriptValue**) {
    result->SetReal(0.0);
    breakable::Create(self, other, driedoutlake_plant::kPlant);
    return result;
}

ScriptValue* tsl_Script_DriedOutLakePlantDestroy(CInstance* self, CInstance* other, ScriptValue* result,
                                                 int, ScriptValue**) {
    result->SetReal(0.0);
    breakable::Destroy(self, other, driedoutlake_plant::kPlant);
    return result;
}
