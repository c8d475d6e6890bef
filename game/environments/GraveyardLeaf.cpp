// A leaf of a broken graveyard bush: it hops off, spins and shrinks away.
#include "game/GameMediaRefs.h"
#include "game/environments/Breakable.h"

namespace graveyard_leaf {

// Both scripts set the result to zero and leave the real work to the shared breakable part code.
// This four-sprite table is the leaf's own contribution, and only the create call passes it on.
constexpr game::SpriteIndex kSprites[4] = {game::sprite::s_graveyard_leaf_dust_1, game::sprite::s_graveyard_leaf_dust_2,
                                           game::sprite::s_graveyard_leaf_dust_3,
                                           game::sprite::s_graveyard_leaf_dust_4};

}  // namespace graveyard_leaf

ScriptValue* tsl_Script_GraveyardLeafCreate(CInstance* self, CInstance* other, ScriptValue* result,
                                            int, ScriptValue**) {
    result->SetReal(0.0);
    // The text repeats this function's own name by hand, so renaming the function means changing
    // it here too.
    breakable::PartCreate(self, other, "tsl_Script_GraveyardLeafCreate", graveyard_leaf::kSprites);
    return result;
}

ScriptValue* tsl_Script_GraveyardLeaf(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    breakable::PartStep(self, other, "tsl_Script_GraveyardLeaf");
    return result;
}
