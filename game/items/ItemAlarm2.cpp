// The pickup's alarm 2: a lying artefact crumbles to dust once "dust" is in
// play. It blinks three times, then leaves a little smoke, and the first
// player who holds "dust" is told.
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/Pickup.h"

namespace items_item_alarm2 {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace items_pickup;

constexpr double kBlinkEvery = 0.17;  // seconds
constexpr double kNoticeSprite = game::sprite::s_dust_picture;
constexpr double kNoticeSeconds = 4;

// Walks the standing players in instance order and stops at the first holder, so at most one
// notice goes out per crumbling pickup. The loop index only finds an instance; the holder flag is
// read by that player's own player_number, since the two orders need not agree.
inline void Notify(CInstance* self, CInstance* other) {
    using namespace script;
    const int32_t players = Real_ToInt32(GetGlobal(var::players));
    for (int32_t i = 0; i < players; ++i) {
        const double p = BuiltinReal(self, other, builtin::instance_find, kPlayer, i);
        // Fewer players standing than the run has: that slot has no one to read.
        if (Eq(p, kNoone) || !Exists(self, p)) continue;
        const int32_t player = Real_ToInt32(p);
        const int32_t number = Real_ToInt32(GetOf(player, var::player_number));
        // Only slots 0 to 3 are looked up, so the number is checked before it indexes the
        // per-player array.
        if (number < 0 || number > 3 || !Eq(GetGlobal(var::artefact_dust_p, number), 1)) continue;
        effects::SendToItemsEffect(self, other,
                                   {.side = GetOf(player, var::story_id), .sprite = kNoticeSprite, .number = 0,
                                    .duration = kNoticeSeconds * QfSpeed(), .merge = 0});
        return;
    }
}

// The notice, the position and the smoke all come before the destroy calls, while the pickup's own
// variables are still there to read.
inline void Crumble(CInstance* self, CInstance* other) {
    using namespace script;
    Notify(self, other);
    const int32_t puffs = Real_ToInt32(BuiltinReal(self, other, builtin::irandom_range, 2, 3));
    const double x = Get(self, var::x), y = Get(self, var::y);
    for (int32_t k = 0; k < puffs; ++k) {
        const double smoke = BuiltinReal(self, other, builtin::instance_create_depth, x, y, -999, kSmoke);
        SetOf(Real_ToInt32(smoke), var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.3, 0.6));
    }
    Value r;
    // instance_destroy acts on the instance in scope, so the shadow is destroyed from within its
    // own scope; a negative id means there is none.
    if (const int32_t shadow = ShadowOf(self); shadow >= 0)
        With(self, other, shadow, [&] { Builtin(self, other, r, builtin::instance_destroy); });
    Builtin(self, other, r, builtin::instance_destroy);
}

}  // namespace items_item_alarm2

ScriptValue* tsl_Script_ItemAlarm2(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace items_item_alarm2;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // First call only; control then falls through to the count below, which sets the alpha back to
    // 1 at once.
    if (Eq(Get(self, var::blink), 0)) {
        Set(self, var::blink, 1);
        Set(self, var::image_alpha, 0);
        Set(self, var::delta_alarm, Seconds(kBlinkEvery), 2);
    }
    frame.Line(2);
    // With blink_count starting at 3, calls 1, 3 and 5 show the sprite, calls 2, 4 and 6 hide it
    // and count down to 0, and call 7 crumbles it, six waits of 0.17 seconds after the first.
    const double left = Get(self, var::blink_count);
    if (Gt(left, 0)) {
        if (!Eq(Get(self, var::image_alpha), 1)) {
            Set(self, var::image_alpha, 1);
        } else {
            Set(self, var::image_alpha, 0);
            Set(self, var::blink_count, left - 1);
        }
        Set(self, var::delta_alarm, Seconds(kBlinkEvery), 2);
        return result;
    }
    frame.Line(3);
    Crumble(self, other);
    return result;
}
