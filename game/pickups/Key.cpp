// The key: thrown out, it slides, bounces and settles as the heart does,
// then lies for good, hopping in place every one to three seconds.
#include "game/GameMediaRefs.h"
#include "game/common/Pickup.h"
#include "game/pickups/ThrownPickup.h"

namespace pickups_key {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace items_pickup;
using namespace pickups_blast;

// Throws and settles the key with the shared helpers, then repeats a hop cycle held in three
// flags. stop says the key has come to rest, can_jump that its wait is over, and jump that a hop
// is playing. Alarm 0 sets can_jump, the step turns it into a hop, and the end script returns to
// the resting sprite and starts the next wait. The shadow changes sprite together with the key.
constexpr int32_t kKeyShadow = game::object::o_key_shadow;
constexpr double kHopSprite = game::sprite::spr_3071, kRestSprite = game::sprite::spr_3072,
                 kHopShadow = game::sprite::spr_3073, kRestShadow = game::sprite::spr_3074;
constexpr double kHopSpeed = 0.23;
constexpr double kLift = 2;

// One to three seconds, a whole number of frames.
inline double HopWait(CInstance* self) {
    // With QfSpeed at 60 this gives between 60 and 180 steps, drawn anew for each wait.
    const double s = script::BuiltinReal(self, self, builtin::random_range, 1, 3);
    return script::BuiltinReal(self, self, builtin::round, script::QfSpeed() * s);
}

}  // namespace pickups_key

ScriptValue* tsl_Script_KeyCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_key;
    Frame frame(__func__);
    result->SetReal(0.0);
    thrown_pickup::Begin(self, other, frame, 1, kLift);
    const int32_t shadow = thrown_pickup::MakeShadow(self, other, kKeyShadow, kRestShadow);
    // The shadow does not animate by itself. The step copies the key's image to it during a hop.
    SetOf(shadow, var::delta_image_speed, 0);
    for (const VariableRefEntry* v : {&var::kick_off, &var::dir, &var::spd, &var::bounce_count, &var::dir2_used,
                                      &var::b_count, &var::stop, &var::jump, &var::can_jump})
        Set(self, *v, 0);
    Set(self, var::coll_obj, -1);
    Set(self, var::dir2, -1);
    // The first wait already runs during the throw. If it ends early, can_jump simply stays 1
    // until the key is at rest.
    Set(self, var::delta_alarm, HopWait(self), 0);
    frame.Line(2);
    PlaceOnFreeCell(self, other);
    // Taken after the placing, which may have moved the key.
    Set(self, var::start_x, Get(self, var::x));
    Set(self, var::start_y, Get(self, var::y));
    return result;
}

ScriptValue* tsl_Script_Key(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_key;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    Motion s = Here(self, other);
    thrown_pickup::Depth(s, frame, kLift);
    // stop is not cleared again by the step, alarm or end script, so once at rest the key remains
    // ready for hops.
    if (thrown_pickup::Resting(s, frame) && !Settle(s)) Set(self, var::stop, 1);
    frame.Line(6);
    const int32_t shadow = ShadowFollows(s);
    frame.Line(7);
    if (Eq(Get(self, var::stop), 1) && Eq(Get(self, var::jump), 0) && Eq(Get(self, var::can_jump), 1)) {
        Set(self, var::sprite_index, kHopSprite);
        Set(self, var::image_index, 0);
        Set(self, var::delta_image_speed, kHopSpeed);
        if (shadow >= 0) SetOf(shadow, var::sprite_index, kHopShadow);
        // Using up can_jump here allows one hop per alarm, and jump blocks a second start while
        // this one plays.
        Set(self, var::can_jump, 0);
        Set(self, var::jump, 1);
    }
    frame.Line(8);
    // Copied on every step of the hop so both animations show the same image.
    if (Eq(Get(self, var::jump), 1) && shadow >= 0) SetOf(shadow, var::image_index, Get(self, var::image_index));
    return result;
}

ScriptValue* tsl_Script_KeyAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, game::var::can_jump, 1);
    return result;
}

ScriptValue* tsl_Script_KeyEnd(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_key;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Both tests must hold, so the end of any other animation neither resets the key nor restarts
    // its wait.
    if (!Eq(Get(self, var::jump), 1) || !Eq(Get(self, var::sprite_index), kHopSprite)) return result;
    Set(self, var::sprite_index, kRestSprite);
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, 0);
    if (const int32_t shadow = ShadowOf(self); shadow >= 0) SetOf(shadow, var::sprite_index, kRestShadow);
    Set(self, var::jump, 0);
    // The wait is counted from the end of the hop, so the pause between hops does not depend on
    // how long a hop lasts.
    Set(self, var::delta_alarm, HopWait(self), 0);
    return result;
}
