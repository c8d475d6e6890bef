// The gun tip and muzzle flash glued to the muzzle, and the reload meter.
#include <algorithm>

#include "game/common/PlayerCompanions.h"
#include "game/player/PlayerParts.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace script;

constexpr double kMuzzle = 8;        // pixels from the gun's origin along the aim
constexpr double kMeterScale = 4;    // the meter fills in the last quarter of the cooldown

}  // namespace

namespace player {

void GunTipFlashReload(CInstance* self, CInstance* other, const StepLocals&) {
    CInstance* gun = Companion(self, var::player_gun);
    // The tip, the flash and the meter all follow the gun.
    if (!gun) return;
    CInstance* tip = Companion(self, var::gun_tip);
    CInstance* flash = Companion(self, var::gun_flash);
    const double gunDepth = Get(gun, var::depth);
    const double gunYscale = Get(gun, var::image_yscale);
    const double gunAngle = Get(gun, var::image_angle);
    const double aim = Get(self, var::crosshair_dir);
    const double muzzleX = Get(gun, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, kMuzzle, aim);
    const double muzzleY = Get(gun, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, kMuzzle, aim);

    // A gun drawn behind the player keeps its tip just in front of it.
    SetOn(tip, var::depth, Lt(gunDepth, Get(self, var::depth)) ? gunDepth - 1 : gunDepth);
    SetOn(tip, var::image_yscale, gunYscale);
    SetOn(tip, var::x, muzzleX);
    SetOn(tip, var::y, muzzleY);
    SetOn(tip, var::image_angle, gunAngle);

    // Nothing here hides the tip while the gun cools down.
    const double cooldownEnd = Get(gun, var::cooldown_end);
    const bool ready = Eq(cooldownEnd, 1);
    if (ready && Ne(Get(gun, var::tip_object), 0) && Eq(Get(gun, var::visible), 1)) SetOn(tip, var::visible, 1);
    if (ready && Eq(Get(gun, var::bullet_multi), 1) && Ne(Get(gun, var::bullets), 0)) SetOn(tip, var::visible, 0);
    if (Eq(Get(self, var::state), game::row::PlayerDieState) && Eq(GetOn(tip, var::visible), 1))
        SetOn(tip, var::visible, 0);

    // A showing flash keeps the angle of its shot.
    SetOn(flash, var::depth, gunDepth - 1);
    SetOn(flash, var::image_yscale, gunYscale);
    SetOn(flash, var::x, muzzleX);
    SetOn(flash, var::y, muzzleY);
    if (flash && Eq(Get(flash, var::visible), 0)) Set(flash, var::image_angle, gunAngle);

    if (!Eq(cooldownEnd, 0)) return;
    if (Eq(Get(self, var::key_fire), 1)) {
        Set(self, var::gun_reload_time, 1);
        return;
    }
    // No cooldown length known yet (no shot has set one): a full meter.
    const double full = Get(self, var::gun_reload_ini);
    const double left = Get(gun, var::delta_alarm, 0);
    Set(self, var::gun_reload_time, Gt(full, 0) ? std::min(1.0, kMeterScale * left / full) : 1.0);
}

}  // namespace player
