// Swamp roots: one of three looks, each with its matching shadow; a break
// sounds loud, so its share of the break-sound budget is large.
#include "game/environments/Breakable.h"

namespace swamp_roots {

constexpr int32_t kShadow = game::object::o_swamp_roots_shadow;
constexpr int32_t kPart = game::object::o_swamp_root_part;

inline const breakable::Kind kRoots = {"tsl_Script_SwampRootsCreate", "tsl_Script_SwampRootsDestroy", kShadow, kPart,
                                       &game::var::roots_shadow_id, {77, 79, 81}, {78, 80, 82}, {7, 8}, 20, 10,
                                       false};

}  // namespace swamp_roots

ScriptValue* tsl_Script_SwampRootsCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    breakable::Create(self, other, swamp_roots::kRoots);
    return result;
}

ScriptValue* tsl_Script_SwampRootsDestroy(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    breakable::Destroy(self, other, swamp_roots::kRoots);
    return result;
}
