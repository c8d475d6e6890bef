// A piece of a broken rift bush: one of five pictures, hopping from 28 pixels;
// its spin's way is drawn before its speed.
#include "game/GameMediaRefs.h"
#include "game/environments/Breakable.h"

namespace rift_bush_part {

constexpr game::SpriteIndex kSprites[5] = {game::sprite::s_rift_bush_part_dust_1, game::sprite::s_rift_bush_part_dust_2,
                                           game::sprite::s_rift_bush_part_dust_3, game::sprite::s_rift_bush_part_dust_4,
                                           game::sprite::s_rift_bush_part_dust_5};
constexpr double kHop = 28;

}  // namespace rift_bush_part

ScriptValue* tsl_Script_RiftBushPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    result->SetReal(0.0);
    breakable::PartCreate(self, other, "tsl_Script_RiftBushPartCreate", rift_bush_part::kSprites, 5,
                          rift_bush_part::kHop, breakable::SpinDraws::kWayFirst);
    return result;
}

ScriptValue* tsl_Script_RiftBushPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    breakable::PartStep(self, other, "tsl_Script_RiftBushPart");
    return result;
}
