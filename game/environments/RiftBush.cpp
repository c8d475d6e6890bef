// The rift's breakable bush: three looks with matching shadows.
#include "game/environments/Breakable.h"

namespace rift_bush {

// Describes the rift's bush once for the shared breakable code, which gets the same description on
// creation and on breaking.
constexpr int32_t kShadow = game::object::o_rift_bush_shadow;
constexpr int32_t kPart = game::object::o_rift_bush_part;

// Filled by position, like the red forest plant's: look 549 pairs with shadow 552. The shadow's id
// uses the same plant_shadow_id variable as that plant.
inline const breakable::Kind kBush = {"tsl_Script_RiftBushCreate", "tsl_Script_RiftBushDestroy", kShadow, kPart,
                                      &game::var::plant_shadow_id, {548, 549, 550}, {551, 552, 553}, {37, 38},
                                      4, 1, false};

}  // namespace rift_bush

ScriptValue* tsl_Script_RiftBushCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    breakable::Create(self, other, rift_bush::kBush);
    return result;
}

// Must pass the same kind as Create, since it names the variable for the shadow's id.
ScriptValue* tsl_Script_RiftBushDestroy(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    breakable::Destroy(self, other, rift_bush::kBush);
    return result;
}
