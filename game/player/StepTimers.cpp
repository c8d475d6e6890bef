// A player's timers and bars, advanced each unpaused step before anything
// else of the step reads them: the ability icon's pulse, the cooldown's
// text, the duck's rapid-fire passive, the special gun's bar, and the
// can't-fire and paranoia countdowns.
#include "game/player/PlayerParts.h"

namespace player {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kAbilityAlarm = 2;  // delta_alarm entry of the ability cooldown
constexpr double kDuck = 0;           // skin of the hero with the rapid-fire passive
constexpr double kPulseFade = 0.03;   // alpha lost per step while the icon pulses
constexpr double kPulseSlowing = 0.9;  // the growth's factor per step

// The ready icon fades and grows, its growth slowing; once the alpha would
// reach 0 the pulse ends and the icon keeps its last look.
void AbilityPulse(CInstance* self, CInstance* other, double dtr) {
    using namespace script;
    if (!Eq(Get(self, var::ab_ready), 1)) return;
    const double alpha = Get(self, var::ab_icon_alpha);
    if (!Gt(alpha - kPulseFade * dtr, 0)) {
        Set(self, var::ab_ready, 0);
        return;
    }
    Set(self, var::ab_icon_alpha, alpha - kPulseFade * dtr);
    const double speed = Get(self, var::ab_icon_scale_spd);
    Set(self, var::ab_icon_scale, Get(self, var::ab_icon_scale) + dtr * speed);
    Set(self, var::ab_icon_scale_spd, speed * BuiltinReal(self, other, builtin::power, kPulseSlowing, dtr));
}

// Whole seconds rounded up from one second on; below it the tenths without
// their leading digit (".5"), so 0.96 s, whose one-decimal text is "1.0",
// shows ".0". A stopped cooldown keeps the last text.
void CooldownText(CInstance* self, CInstance* other) {
    using namespace script;
    const double left = Get(self, var::delta_alarm, kAbilityAlarm);
    if (!Gt(left, 0)) return;
    const double qf = GetGlobal(var::qf_speed);
    const double seconds = left / qf;
    Value text;
    if (Ge(left, qf)) {
        Builtin(self, other, text, builtin::string, BuiltinReal(self, other, builtin::ceil, seconds));
    } else {
        Value formatted;
        Builtin(self, other, formatted, builtin::string_format, seconds, 1, 1);
        Builtin(self, other, text, builtin::string_delete, formatted, 1, 1);
    }
    Write(self, var::ability_time.slot, *text);
}

// The duck charges its passive while fire is not held; holding fire pauses
// the charge without losing it. The firing code clears the charge.
void RapidFirePassive(CInstance* self, double dtr) {
    using namespace script;
    if (!Eq(Get(self, var::passive_super_fire_rate), 0) || !Eq(Get(self, var::skin), kDuck) ||
        !Eq(Get(self, var::key_fire), 0))
        return;
    const double timer = Get(self, var::passive_timer);
    if (Ge(timer + dtr, Get(self, var::passive_timer_max))) {
        Set(self, var::passive_super_fire_rate, 1);
        Set(self, var::passive_timer, 0);
    } else {
        Set(self, var::passive_timer, timer + dtr);
    }
}

// A special gun's bar refills while its trigger is let go; the step it is
// full the bar shows full and the shots' modifiers go back to neutral, once.
void SpecialBar(CInstance* self, double dtr) {
    using namespace script;
    const double special = Get(self, var::gun_special);
    if (Eq(special, 0) || !Eq(Get(self, var::holding_trigger), 0)) return;
    const double refill = Get(self, var::gun_active_bar_refill) + dtr * Get(self, var::gun_special_up);
    const double full = Get(self, var::gun_active_bar_max);
    if (!Ge(refill, full)) {
        Set(self, var::gun_active_bar_refill, refill);
        return;
    }
    if (Eq(Get(self, var::gun_active_bar), full)) return;
    Set(self, var::gun_active_bar, full);
    Set(self, var::gun_active_bar_refill, full);
    Set(self, var::special_cooldown, 1);
    Set(self, var::special_knockoff, 1);
    Set(self, var::special_bullet_speed, 1);
    if (Eq(special, 2)) Set(self, var::special_power, 1 + Get(self, var::gun_special_weight_base));
}

// Counts down by the step's time and stops exactly at 0.
void CountDown(CInstance* self, const VariableRefEntry& timer, double dtr) {
    using namespace script;
    const double left = Get(self, timer);
    if (!Gt(left, 0)) return;
    Set(self, timer, Gt(left - dtr, 0) ? left - dtr : 0);
}

}  // namespace

void StepTimers(CInstance* self, CInstance* other, const StepLocals& s) {
    AbilityPulse(self, other, s.dtr);
    CooldownText(self, other);
    RapidFirePassive(self, s.dtr);
    SpecialBar(self, s.dtr);
    CountDown(self, game::var::can_not_fire_timer, s.dtr);
    CountDown(self, game::var::local_artefact_paranoia_timer, s.dtr);
}

}  // namespace player
