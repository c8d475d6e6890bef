// After the shot's bullets: a spent magazine starts the reload, the gun
// kicks, the screen shakes and the muzzle flashes, a doubled hit shows the
// book's cue, and a special gun's bar pays for the magazine (or the jam).
#include "game/common/EngineParts.h"
#include "game/player_states/MoveStateParts.h"

namespace player_states {
namespace after_shot {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kFastReload = 0.33;      // the pending passive's one quick reload
constexpr double kSpearMode = 4;          // tournament mode: the spear passes on after each magazine
constexpr int32_t kBookCue = game::object::o_training_book_cue;
constexpr double kMeleeKick = -120;       // a melee weapon swings back instead of kicking
constexpr double kFlashTurn = 180;        // the flash points back from the crosshair
constexpr double kCooldownKind = 1;       // gun_special: the bar shortens the reload
constexpr double kPowerKind = 2;          // gun_special: the bar strengthens the bullets
constexpr double kKnockoffBase = 0.2;

int32_t Id(CInstance* self, const VariableRefEntry& v) { return Real_ToInt32(script::Get(self, v)); }

}  // namespace after_shot

// A spent magazine (a count at or above the gun's, so that a count carried
// over from a gun with a bigger magazine still ends it) starts the reload.
void ShotVolleyEnd(CInstance* self, CInstance*, MoveLocals& m) {
    using namespace script;
    using namespace after_shot;
    const int32_t gun = Id(self, var::player_gun);
    MoveLine(322);
    if (!Ge(GetOf(gun, var::bullets), GetOf(gun, var::bullet_count))) return;
    const int32_t p = Id(self, var::player_number);
    MoveLine(324);
    double reloadMult = 1;
    MoveLine(325);
    if (Eq(GetGlobal(var::t_on), 0) && Eq(Get(self, var::passive_super_fire_rate), 1)) {
        reloadMult = kFastReload;
        Set(self, var::passive_super_fire_rate, 0);
    }
    MoveLine(327);
    SetOf(gun, var::cooldown_end, 0);
    MoveLine(328);
    SetOf(gun, var::delta_alarm,
          GetOf(gun, var::cooldown) * GetGlobal(var::mp_reload_time, p) * GetGlobal(var::artefact_mp_reload_time, p) *
              Get(self, var::ability_shoot_fast) * reloadMult * Get(self, var::special_cooldown) * QfSpeed(),
          0);
    MoveLine(329);
    SetOf(gun, var::bullets, 0);
    MoveLine(330);
    Set(self, var::gun_reload_ini, GetOf(gun, var::cooldown) * QfSpeed());
    MoveLine(333);
    if (Ne(Get(self, var::gun_special), 0)) m.special_shot = 1;
    MoveLine(335);
    if (Eq(GetGlobal(var::tournament), kSpearMode) && Eq(GetGlobal(var::t_on), 1)) {
        MoveLine(336);
        Set(self, var::got_spear, 0);
    }
}

// The shot's feedback, every firing step: one book cue however many bullets
// hit double, the kick, the shake, the tip hidden, the flash once per reload,
// and the final scene's one shot.
void ShotRecoilAndFlash(CInstance* self, CInstance* other, MoveLocals& m) {
    using namespace script;
    using namespace after_shot;
    const int32_t gun = Id(self, var::player_gun);
    MoveLine(340);
    if (Eq(m.book_crit, 1)) {
        MoveLine(341);
        const int32_t flash = Id(self, var::gun_flash);
        const double cue = BuiltinReal(self, other, builtin::instance_create_depth, GetOf(flash, var::x),
                                       GetOf(flash, var::y), GetOf(flash, var::depth) - 1, kBookCue);
        const int32_t c = Real_ToInt32(cue);
        MoveLine(342);
        SetOf(c, var::owner, Get(self, var::gun_flash));
        MoveLine(343);
        SetOf(c, var::image_angle, GetOf(flash, var::image_angle));
        MoveLine(344);
        SetOf(c, var::delta_image_speed, GetOf(flash, var::delta_image_speed));
    }
    MoveLine(348);
    if (Eq(GetOf(gun, var::melee), 1)) {
        MoveLine(349);
        Set(self, var::gun_off, kMeleeKick);
    } else {
        MoveLine(351);
        Set(self, var::gun_off, Get(self, var::gun_off_max));
    }
    MoveLine(353);
    Set(self, var::gun_off_dist, Get(self, var::gun_off_dist_max));
    MoveLine(356);
    if (Eq(GetGlobal(var::screen_shake_guns), 1)) {
        MoveLine(357);
        SetGlobal(var::ss_amp, GetOf(gun, var::shake_amp));
        MoveLine(358);
        SetGlobal(var::ss_f, GetOf(gun, var::shake_fade));
    }
    MoveLine(362);
    SetOf(Id(self, var::gun_tip), var::visible, 0);
    MoveLine(365);
    if (Eq(GetOf(gun, var::gun_flash_cooldown), 0) && Ne(GetOf(gun, var::muzzle_flash), 0)) {
        const int32_t flash = Id(self, var::gun_flash);
        MoveLine(366);
        SetOf(flash, var::visible, 1);
        MoveLine(367);
        SetOf(flash, var::image_index, 0);
        MoveLine(368);
        const int32_t cross = Id(self, var::crosshair);
        const double toward = BuiltinReal(self, other, builtin::point_direction, Get(self, var::x), Get(self, var::y),
                                          GetOf(cross, var::x), GetOf(cross, var::y));
        // The engine sums the angle in single precision.
        SetOf(flash, var::image_angle, double(float(toward) + float(kFlashTurn)));
        MoveLine(369);
        SetOf(gun, var::gun_flash_cooldown, 1);
    }
    MoveLine(373);
    if (Eq(GetGlobal(var::final_hit_scene), 1) && Eq(GetGlobal(var::final_weapon_fired), 0)) {
        MoveLine(374);
        SetGlobal(var::final_weapon_fired, 1);
        MoveLine(375);
        SetGlobal(var::can_use_weapon, 0);
    }
}

// A special gun's bar pays once for a spent magazine or a jam, its refill
// starts again from what is left, and the gun's kind turns the rest into the
// next shots' values.
void SpecialShotSettlement(CInstance* self, CInstance*, MoveLocals& m) {
    using namespace script;
    using namespace after_shot;
    MoveLine(380);
    if (!Eq(m.special_shot, 1)) return;
    MoveLine(381);
    const double left = Get(self, var::gun_active_bar) - Get(self, var::gun_special_down);
    if (Gt(left, 0)) {
        MoveLine(382);
        Set(self, var::gun_active_bar, left);
    } else {
        MoveLine(384);
        Set(self, var::gun_active_bar, 0);
    }
    MoveLine(387);
    const double bar = Get(self, var::gun_active_bar);
    Set(self, var::gun_active_bar_refill, bar);
    MoveLine(389);
    const double kind = Get(self, var::gun_special);
    const double base = Get(self, var::gun_special_weight_base);
    if (Eq(kind, kCooldownKind)) {
        MoveLine(391);
        Set(self, var::special_cooldown, base - Get(self, var::gun_special_weight) * bar);
    } else if (Eq(kind, kPowerKind)) {
        MoveLine(395);
        const double power = 1 + base * bar;
        Set(self, var::special_power, power);
        MoveLine(396);
        const double knockoff = kKnockoffBase + power / (base + 1);
        Set(self, var::special_knockoff, knockoff);
        MoveLine(397);
        Set(self, var::special_bullet_speed, knockoff);
    }
}

}  // namespace player_states
