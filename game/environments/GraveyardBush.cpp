// The graveyard bush keeps the look its object gives it and its shadow's;
// it breaks into leaves.
#include "game/environments/Breakable.h"

namespace graveyard_bush {

// Describes the bush as one breakable::Kind and hands it to the shared create and destroy code, so
// both ends agree on its shadow and its leaf.
constexpr int32_t kShadow = game::object::o_graveyard_bush_00_shadow;
constexpr int32_t kLeaf = game::object::o_graveyard_leaf;

// Filled by position, so the order must follow breakable::Kind. The bush names bush_shadow_id as
// its shadow variable where the crate names shadow.
inline const breakable::Kind kBush = {"tsl_Script_GraveyardBushCreate", "tsl_Script_GraveyardBushDestroy", kShadow,
                                      kLeaf, &game::var::bush_shadow_id, {0, 0, 0}, {0, 0, 0}, {0, 1}, 4, 1, false};

}  // namespace graveyard_bush

ScriptValue* tsl_Script_GraveyardBushCreate(CInstance* self, CInstance* other, ScriptValue* result,
                                            int, ScriptValue**) {
    result->SetReal(0.0);
    breakable::Create(self, other, graveyard_bush::kBush);
    return result;
}

ScriptValue* tsl_Script_GraveyardBushDestroy(CInstance* self, CInstance* other, ScriptValue* result,
                                             int, ScriptValue**) {
    result->SetReal(0.0);
    breakable::Destroy(self, other, graveyard_bush::kBush);
    return result;
}
