// The ice burst a frost bullet leaves where it ends: four soft ice splinters a
// little ahead of it along its flight and, when asked, two or three puffs of
// icy smoke on its own point. It hurts nothing and changes nothing on the bullet.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/GunsCalls.h"
#include "game/common/GameScript.h"

namespace ice_smoke_and_parts {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kIceSoftPart = game::object::o_ice_soft_part;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kSplinters = 4;
constexpr double kSmokeDepth = -999;
constexpr double kIceSmoke = game::sprite::s_enemy_death_end_snow_smoke_a,
                 kIceSmokeToo = game::sprite::s_enemy_death_end_snow_smoke_b;  // the two ice smoke sprites

// An argument as a number; one that is missing or no number counts as 0.
}  // namespace ice_smoke_and_parts

ScriptValue* tsl_Script_IceSmokeAndParts(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                         ScriptValue** args) {
    const guns::IceSmokeAndPartsParams params(argc, args);
    using namespace ice_smoke_and_parts;
    using script::BuiltinReal;
    using script::Get;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    const double parts = script::NumberOr(params.parts_value(), 0), smoke = script::NumberOr(params.smoke_value(), 0),
                 offset = script::NumberOr(params.offset_value(), 0);
    frame.Line(1);
    if (!script::Eq(parts, 1)) return result;
    frame.Line(2);
    for (int32_t k = 0; k < kSplinters; ++k) {
        const double dir = Get(self, var::bullet_dir);
        const double x = Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, offset, dir);
        const double y = Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, offset, dir);
        BuiltinReal(self, other, builtin::instance_create_depth, x, y, Get(self, var::depth), kIceSoftPart);
    }
    frame.Line(3);
    if (!script::Eq(smoke, 1)) return result;
    const int32_t puffs = int32_t(BuiltinReal(self, other, builtin::irandom_range, 2, 3));
    for (int32_t k = 0; k < puffs; ++k) {
        const int32_t s = int32_t(BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                              Get(self, var::y), kSmokeDepth, kSmoke));
        script::SetOf(s, var::sprite_index, BuiltinReal(self, other, builtin::choose, kIceSmoke, kIceSmokeToo));
        script::SetOf(s, var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.1, 0.3));
    }
    return result;
}
