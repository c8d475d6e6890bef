// The player's die state: the blink and alpha put back on every first frame,
// and what every step keeps (the die fire at the player, one skull marker
// once the knockback is over, the gun, tip and crosshair hidden).
#include "game/common/EngineParts.h"
#include "game/common/PlayerCompanions.h"
#include "game/player_states/DieStateParts.h"

namespace player_states {
namespace die_display {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kSkull = game::object::o_skull;
constexpr double kEnigma = 8;

inline int32_t Id(double v) { return Real_ToInt32(v); }

}  // namespace die_display

void DieAlphaReset(CInstance* self, CInstance*) {
    using namespace script;
    using namespace die_display;
    Set(self, var::player_blink, 0);
    Set(self, var::player_alpha, 1);
    const double alpha = Get(self, var::player_alpha);
    Set(self, var::image_alpha, alpha);
    SetOf(Id(Get(self, var::player_gun)), var::image_alpha, alpha);
    SetOf(Id(Get(self, var::gun_tip)), var::image_alpha, alpha);
    if (Eq(Get(self, var::skin), kEnigma)) Set(self, var::spawn_black_fire, 0);
}

void DieEveryStep(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace die_display;
    const double x = Get(self, var::x), y = Get(self, var::y), depth = Get(self, var::depth);
    const double fire = Get(self, var::player_die_fire);
    if (Truth(BuiltinReal(self, other, builtin::instance_exists, fire)) && !Eq(fire, -1)) {
        const int32_t f = Id(fire);
        SetOf(f, var::x, x + 2 * Get(self, var::image_xscale));
        SetOf(f, var::y, y);
        SetOf(f, var::depth, depth + 2);
    }
    if (Eq(Get(self, var::skull_spawned), 0) && Eq(Get(self, var::knockoff), 0)) {
        Set(self, var::skull, BuiltinReal(self, other, builtin::instance_create_depth, x, y, depth - 1, kSkull));
        Set(self, var::skull_spawned, 1);
    }
    // A gun that is gone (never made, -1, destroyed) is not shown: nothing to hide.
    CInstance* gun = player::Companion(self, var::player_gun);
    if (gun && Eq(Get(gun, var::visible), 1)) {
        CInstance* s = self;
        CInstance* o = other;
        With(s, o, gun->id, [&] { Set(s, var::visible, 0); });
        SetOf(Id(Get(self, var::crosshair)), var::visible, 0);
        SetOf(Id(Get(self, var::gun_tip)), var::visible, 0);
    }
}

}  // namespace player_states
