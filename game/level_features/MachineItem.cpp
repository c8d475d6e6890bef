// The payment a player puts into an item machine: the coin, heart or key hops
// from the player to the machine's slot, rising until half the way across,
// then falling faster and stretched, and on the slot it starts the machine's
// swallow with its kind's sound and a small shake.
#include <cmath>
#include <cstdint>

#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/common/ThrownToken.h"

namespace level_features_machine_item {

namespace var = game::var;

constexpr double kHealth = 1, kKeys = 2;
constexpr double kSoundPriority = 15;

struct Looks {
    double sprite, sound;
};
// Any kind the item does not know is the coin machine's.
inline Looks LooksOf(double kind) {
    if (script::Eq(kind, kHealth)) return {3059, 396};
    if (script::Eq(kind, kKeys)) return {3072, 397};
    return {3076, 395};
}

// The flight is set up on the first step: the creator names the slot and
// the kind only after the Create has run.
inline void SetUpFlight(CInstance* self) {
    using namespace script;
    Set(self, var::sprite_index, LooksOf(Get(self, var::machine)).sprite);
    Set(self, var::image_index, 0);
    const double y = Get(self, var::y), destY = Get(self, var::dest_y);
    // From below, a stronger throw and a gentler fall.
    if (Gt(y, destY)) {
        Set(self, var::spd_y, 3 + (y - destY) * 0.2);
        Set(self, var::drop_mp, 1.13);
    }
    const double startX = Get(self, var::start_x);
    double destX = Get(self, var::dest_x);
    // Straight above or below: some sideways way all the same, to the right.
    if (Lt(std::fabs(destX - startX), 4)) {
        destX += 4;
        Set(self, var::dest_x, destX);
    }
    const double across = destX - startX;
    Set(self, var::half_dist_point_x, destX - across * 0.5);
    Set(self, var::dir_sign, Math_Sign(across));
    Set(self, var::spd_x, across * 0.02);
}

inline void Land(CInstance* self, CInstance* other) {
    using namespace script;
    effect_common::Destroy(self, other);
    // A machine that has gone takes no swallow; the rest of the landing stands.
    const double machine = Get(self, var::machine_id);
    if (effect_common::Live(self, other, machine)) SetOf(Real_ToInt32(machine), var::scale_phase, 1);
    Value r;
    settings::PlaySound(
        self, other, r,
        {.sound = LooksOf(Get(self, var::machine)).sound, .priority = kSoundPriority, .loop = 0, .pitch = -1});
    SetGlobal(var::ss_amp, 2);
    SetGlobal(var::ss_f, 0.2);
}

}  // namespace level_features_machine_item

ScriptValue* tsl_Script_MachineItemCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    event_rows::Inherited(self, other);
    frame.Line(2);
    namespace var = game::var;
    Set(self, var::dest_x, 0);
    Set(self, var::dest_y, 0);
    Set(self, var::start_x, Get(self, var::x));
    Set(self, var::start_y, Get(self, var::y));
    Set(self, var::machine, 0);
    Set(self, var::machine_id, effect_common::kNoOne);
    Set(self, var::first_time, 1);
    Set(self, var::spd_x, 1);
    Set(self, var::spd_y, 3);
    Set(self, var::drop_mp, 1.2);
    Set(self, var::half_dist_point_x, 0);
    Set(self, var::dir_sign, 1);
    Set(self, var::get_up, 1);
    Set(self, var::delta_image_speed, 0);
    Set(self, var::pause_started, 0);
    return result;
}

ScriptValue* tsl_Script_MachineItem(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace level_features_machine_item;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    if (Eq(Get(self, var::first_time), 1)) {
        Set(self, var::first_time, 0);
        SetUpFlight(self);
        return result;
    }
    frame.Line(4);
    const bool right = Gt(Get(self, var::dir_sign), 0);
    const double destX = Get(self, var::dest_x);
    double x = Get(self, var::x);
    if (right ? Lt(x, destX) : Gt(x, destX)) {
        // The last step stops on the slot's x: positions are kept in single
        // precision, and a sum that falls a hair short would otherwise take
        // one more whole step past the slot.
        x += Get(self, var::spd_x) * d;
        if (right ? Gt(x, destX) : Lt(x, destX)) x = destX;
        Set(self, var::x, x);
    }
    const double half = Get(self, var::half_dist_point_x);
    thrown_token::Hop(self, frame, d, right ? Ge(x, half) : Le(x, half), Get(self, var::drop_mp),
                      [&] { Land(self, other); });
    return result;
}
