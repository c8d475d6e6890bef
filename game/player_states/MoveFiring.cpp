// The move state's firing blockers and firing section: the gate, the aim,
// a jammed gun's smoke and reload, the steering wobble; the bullets, the
// volley's end, the recoil and the special bar are later steps with hooks of
// their own, called where they belong.
#include <algorithm>
#include <cmath>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/player_states/MoveStateParts.h"

namespace player_states {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kSmokeSmall = game::object::o_smoke_small;
constexpr double kSmokeDepth = -999;      // the puff sorts its own depth in its Create
constexpr double kSmokeSpeed = 1.5;
constexpr double kSmokeSpread = 10;       // degrees either side of the aim
constexpr double kJamSound = game::sound::snd_move_firing_jam;  // a dry click
constexpr double kJamPriority = 15;
constexpr double kRandomPitch = 0;
constexpr double kSpearMode = 4;          // tournament mode: only the spear fires
constexpr double kWobbleSkin = 3;         // the hero who shoots less straight while steering
constexpr double kWobblePerSpeed = 10;    // degrees per pixel of speed

int32_t PlayerIndex(CInstance* self) { return Real_ToInt32(script::Get(self, var::player_number)); }

// The held gun, as the selector its id makes; 0 when the player holds no
// live gun, for which the section has nothing to fire.
int32_t HeldGun(CInstance* self) {
    const double id = script::Get(self, var::player_gun);
    if (!(id >= kFirstInstanceId && id < 2147483647.0)) return 0;
    const CInstance* gun = InstanceHash::Find(static_cast<int32_t>(id));
    return gun && !gun->IsMarked() && !gun->IsDeactivated() ? gun->id : 0;
}

// Fire held, or a burst that has begun going on by itself; never while the
// gun is paused.
bool Triggered(CInstance* self, int32_t gun) {
    using namespace script;
    const bool burstGoesOn = Eq(GetOf(gun, var::bullet_multi), 1) && Gt(GetOf(gun, var::bullets), 0) &&
                             Eq(GetOf(gun, var::shot_multi), 1);
    return (Eq(Get(self, var::key_fire), 1) || burstGoesOn) && Eq(GetOf(gun, var::pause_started), 0);
}

// A ready gun: outside the spear mode its cooldown has ended and a burst gun
// waits for its pause between shots; in the spear mode only the spear's
// carrier fires, while the match runs.
bool Ready(CInstance* self, int32_t gun) {
    using namespace script;
    const double tournament = GetGlobal(var::tournament);
    if (Ne(tournament, kSpearMode)) {
        if (!Eq(GetOf(gun, var::cooldown_end), 1)) return false;
        const double multi = GetOf(gun, var::bullet_multi);
        if (Eq(multi, 0)) return true;
        return Eq(multi, 1) && Le(GetOf(gun, var::bullets), GetOf(gun, var::bullet_count)) &&
               Eq(GetOf(gun, var::shot_multi), 1);
    }
    return Eq(GetGlobal(var::t_on), 1) && Eq(Get(self, var::got_spear), 1) && Eq(GetOf(gun, var::cooldown_end), 1);
}

// The jam's chance is the player's entry in 100; no entry, no roll.
bool Jams(CInstance* self, CInstance* other) {
    using namespace script;
    const double stuck = GetGlobal(var::artefact_mp_weapon_stuck, PlayerIndex(self));
    return Gt(stuck, 0) && Lt(BuiltinReal(self, other, builtin::irandom, 99), stuck);
}

// The keyboard-and-mouse player aims where its mouse points, everyone else
// along the crosshair.
double AimDirection(CInstance* self, int32_t test, int32_t mouse, int32_t crosshair) {
    using namespace script;
    MoveLine(test);
    const double n = Get(self, var::player_number);
    if (Eq(GetGlobal(var::with_mouse), n) && Eq(GetGlobal(var::with_keyboard), n) && Eq(GetGlobal(var::no_mouse), 0)) {
        MoveLine(mouse);
        return Get(self, var::fire_dir);
    }
    MoveLine(crosshair);
    return Get(self, var::crosshair_dir);
}

// The muzzle along the aim, in the engine's single precision; every bullet
// of the step and the jam's smoke start from it.
void FirePoint(CInstance* self, CInstance* other, int32_t gun, MoveLocals& m, int32_t distLine, int32_t xLine,
               int32_t yLine) {
    using namespace script;
    MoveLine(distLine);
    m.dist = GetOf(gun, var::fire_point_dist);
    MoveLine(xLine);
    Set(self, var::fire_off_x, BuiltinReal(self, other, builtin::lengthdir_x, m.dist, m.dir));
    MoveLine(yLine);
    Set(self, var::fire_off_y, BuiltinReal(self, other, builtin::lengthdir_y, m.dist, m.dir));
}

// A jammed gun reloads in full (without the one-shot fast reload), ends any
// burst, hides its tip, puffs smoke from the muzzle and clicks; no bullet
// leaves. The special bar still pays for the jam.
void Jam(CInstance* self, CInstance* other, int32_t gun, MoveLocals& m) {
    using namespace script;
    const int32_t p = PlayerIndex(self);
    MoveLine(180);
    SetOf(gun, var::cooldown_end, 0);
    MoveLine(181);
    const double cooldown = GetOf(gun, var::cooldown);
    SetOf(gun, var::delta_alarm,
          cooldown * GetGlobal(var::mp_reload_time, p) * GetGlobal(var::artefact_mp_reload_time, p) *
              Get(self, var::ability_shoot_fast) * Get(self, var::special_cooldown) * QfSpeed(),
          0);
    MoveLine(183);
    SetOf(gun, var::bullets, 0);
    MoveLine(184);
    Set(self, var::gun_reload_ini, GetOf(gun, var::cooldown) * QfSpeed());
    MoveLine(185);
    if (Ne(Get(self, var::gun_special), 0)) {
        MoveLine(186);
        m.special_shot = 1;
    }
    MoveLine(188);
    // Written as the tip's own variable: a tip that is gone is the runtime's error.
    ScriptValue hidden;
    hidden.InitUnset();
    hidden.SetReal(0);
    Variable_SetValue(Real_ToInt32(Get(self, var::gun_tip)), var::visible.slot, NoArrayIndex, hidden);
    m.dir = AimDirection(self, 192, 193, 195);
    FirePoint(self, other, gun, m, 199, 201, 202);
    MoveLine(204);
    const double smokeX = Get(self, var::x) + Get(self, var::fire_off_x);
    const double smokeY = Get(self, var::y) + Get(self, var::fire_off_y);
    m.smoke = BuiltinReal(self, other, builtin::instance_create_depth, smokeX, smokeY, kSmokeDepth, kSmokeSmall);
    const int32_t smoke = Real_ToInt32(m.smoke);
    MoveLine(205);
    SetOf(smoke, var::smoke_spd, kSmokeSpeed);
    MoveLine(206);
    const double turn = BuiltinReal(self, other, builtin::irandom_range, -kSmokeSpread, kSmokeSpread);
    SetOf(smoke, var::smoke_dir, m.dir + turn);
    MoveLine(208);
    settings::PlayNewSound(self, other, {.sound = kJamSound, .priority = kJamPriority, .pitch = kRandomPitch});
    MoveLine(210);
}

// A steering hero 3 shoots less straight outside tournaments: every bullet of
// the shot turns by ten times the larger speed component, to a side drawn once.
void SteeringWobble(CInstance* self, CInstance* other, MoveLocals& m) {
    using namespace script;
    MoveLine(235);
    if (Eq(GetGlobal(var::t_on), 0) && Eq(Get(self, var::skin), kWobbleSkin) &&
        (Eq(m.moving_x, 1) || Eq(m.moving_y, 1))) {
        MoveLine(236);
        const double sign = BuiltinReal(self, other, builtin::choose, 1, -1);
        const double speed = std::max(std::fabs(Get(self, var::player_speed_x)), std::fabs(Get(self, var::player_speed_y)));
        m.move_aim_offset = (kWobblePerSpeed * speed) * sign;
        return;
    }
    MoveLine(238);
    m.move_aim_offset = 0;
}

}  // namespace

// Reasons of the player's own that keep it from firing this step; the mark
// of a special shot starts clear before the gate is tested.
void FiringBlockers(CInstance* self, CInstance*, MoveLocals& m) {
    using namespace script;
    MoveLine(155);
    if (Gt(Get(self, var::can_not_fire_timer), 0)) m.can_fire = 0;
    MoveLine(160);
    if (Gt(Get(self, var::local_artefact_paranoia_timer), 0)) m.can_fire = 0;
    MoveLine(165);
    // The crutch forbids firing while steering, even before the player moves.
    if (Eq(GetGlobal(var::t_on), 0) && Eq(GetGlobal(var::artefact_crutch, PlayerIndex(self)), 1) &&
        (Eq(m.moving_x, 1) || Eq(m.moving_y, 1)))
        m.can_fire = 0;
    MoveLine(169);
    m.special_shot = 0;
    MoveLine(170);
}

void Firing(CInstance* self, CInstance* other, MoveLocals& m) {
    const int32_t gun = HeldGun(self);
    if (gun == 0) return;
    MoveLine(171);
    if (!Triggered(self, gun)) return;
    MoveLine(173);
    if (!Ready(self, gun)) return;
    MoveLine(177);
    if (Jams(self, other)) {
        Jam(self, other, gun, m);
        SpecialShotSettlement(self, other, m);
        return;
    }
    m.dir = AimDirection(self, 213, 215, 216);
    FirePoint(self, other, gun, m, 220, 222, 223);
    ShotSpeedAndRangeBonus(self, other, m);
    SteeringWobble(self, other, m);
    ShotDamageTerms(self, other, m);
    ShotBullets(self, other, m);
    ShotVolleyEnd(self, other, m);
    ShotRecoilAndFlash(self, other, m);
    SpecialShotSettlement(self, other, m);
}

}  // namespace player_states
