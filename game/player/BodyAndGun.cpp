// A player's body and held gun around its state script: depth, lives,
// recoil, angle and facing; then the gun, shadow, hit flash and marker follow.
#include <cmath>

#include "game/common/PlayerCompanions.h"
#include "game/player/PlayerParts.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace script;

constexpr double kDepthOffset = 6;
constexpr double kMaxLives = 99;
constexpr double kKickReturn = 5;     // degrees a step at dtr 1
constexpr double kGunOffset = 3;      // the gun's rest position from the instance position
constexpr double kShadowDrop = 7;
constexpr double kMarkerRise = 18;

}  // namespace

namespace player {

void BodyDepthAndLives(CInstance* self, CInstance*, const StepLocals&) {
    Set(self, var::depth, -Get(self, var::y) - kDepthOffset);
    const double lives = Get(self, var::player_lives);
    // Every such step, so that nothing keeps a player without lives alive.
    if (Lt(lives, 1)) Set(self, var::state, game::row::PlayerDieState);
    if (Lt(lives, 0)) Set(self, var::player_lives, 0);
    if (Gt(lives, kMaxLives)) Set(self, var::player_lives, kMaxLives);
}

void GunRecoilAndAngle(CInstance* self, CInstance* other, const StepLocals& s) {
    CInstance* gun = Companion(self, var::player_gun);
    CInstance* crosshair = Companion(self, var::crosshair);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double a =
        BuiltinReal(self, other, builtin::point_direction, x, y, GetOn(crosshair, var::x), GetOn(crosshair, var::y));

    // The recoil pushes the gun back, away from the aim; the offsets take
    // the distance before this step's recovery.
    const double recoil = Get(self, var::gun_off_dist);
    Set(self, var::gun_off_x, BuiltinReal(self, other, builtin::lengthdir_x, recoil, a + 180));
    Set(self, var::gun_off_y, BuiltinReal(self, other, builtin::lengthdir_y, recoil, a + 180));
    if (Gt(recoil, 0)) {
        const double left = recoil - s.dtr;
        Set(self, var::gun_off_dist, Lt(left, 0) ? 0 : left);
    }

    if (MouseAim(self)) {
        const double m = BuiltinReal(self, other, builtin::point_direction, x, y, Get(self, var::mouse_x),
                                     Get(self, var::mouse_y));
        Set(self, var::gun_depth, (Ge(m, 0) && Le(m, 90)) || Gt(m, 270) ? 1 : -1);
    }

    const double kick = Get(self, var::gun_off);
    const double step = kKickReturn * s.dtr;
    const double kicked = Gt(std::fabs(kick), step) ? kick - Math_Sign(kick) * step : 0;
    Set(self, var::gun_off, kicked);

    double gunDepth = Get(self, var::gun_depth);
    SetOn(gun, var::image_angle, a + 180 + kicked * gunDepth);

    const double facing = Math_Sign(BuiltinReal(self, other, builtin::lengthdir_x, 1, a));
    if (facing != 0) {
        SetOn(gun, var::image_yscale, -facing);
        Set(self, var::gun_depth, facing);
        gunDepth = facing;
    }

    const double depth = Get(self, var::depth);
    SetOn(gun, var::depth, Gt(gunDepth, 0) ? depth + 2 * gunDepth : depth + gunDepth);
}

void GunShadowAndMarker(CInstance* self, CInstance* other, const StepLocals&) {
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double facing = Get(self, var::image_xscale);

    CInstance* gun = Companion(self, var::player_gun);
    SetOn(gun, var::x, x + kGunOffset + Get(self, var::gun_off_x));
    SetOn(gun, var::y, y + kGunOffset + Get(self, var::gun_off_y));

    CInstance* shadow = Companion(self, var::player_shadow);
    SetOn(shadow, var::x, x + facing);
    SetOn(shadow, var::y, y + kShadowDrop);

    // The hit state makes the flash and it ends by itself: it may be gone.
    if (CInstance* flash = Companion(self, var::player_hit_fire)) {
        Set(flash, var::x, x + 2 * facing);
        Set(flash, var::y, y);
        Set(flash, var::depth, Get(self, var::depth) + 2);
    }

    CInstance* marker = Companion(self, var::player_marker);
    if (!marker) return;
    const bool shown = Eq(GetGlobal(var::t_on), 1) ? Eq(GetGlobal(var::level_start), 0) : Eq(Get(marker, var::show), 1);
    if (shown) {
        Set(marker, var::x, x);
        Set(marker, var::y, y - kMarkerRise);
    } else {
        Value r;
        Builtin(self, other, r, builtin::instance_destroy, double(marker->id));
    }
}

}  // namespace player
