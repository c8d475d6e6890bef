// The heart: thrown out, it slides and bounces off walls, settles, flies to
// a player who draws it in while that player could use a life, and left
// lying it bursts into small hearts (an explosion too when armed or with an
// explosive heart held).
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/Pickup.h"
#include "game/pickups/PickupBlast.h"
#include "game/pickups/ThrownPickup.h"

namespace pickups_hearth {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace items_pickup;
using namespace pickups_blast;

// Takes the heart from throw to burst, with the sprite as the marker between the stages. The
// create script places it and starts alarm 0, and the step moves it through the shared
// thrown-pickup helpers or towards a player. Alarm 0 only swaps in the burst sprite. The end
// script acts only on that sprite: it scatters the parts, plays a sound, removes shadow and heart,
// and may set off a blast. Each part then flies, slows and shrinks away in a step of its own.
constexpr int32_t kHearthShadow = game::object::o_hearth_shadow;
constexpr int32_t kHearthPart = game::object::o_hearth_part;
constexpr double kShadowSprite = game::sprite::spr_3061, kBurstSprite = game::sprite::spr_3060;
constexpr double kThrowSpeed = 3.3;
constexpr double kLift = 3, kSpin = 0.17;
// Lying times before the burst: the normal one, which an artefact factor scales, then those for a
// tournament and for a heart marked with medal_of_honor.
constexpr double kRestingSeconds = 15, kTournamentSeconds = 1.5, kMedalSeconds = 2;
constexpr double kDrawInSpeed = 2.2;
constexpr double kRadius = 40;
constexpr double kBurstSounds[2] = {365, 366};
constexpr double kBurstPriority = 10;

}  // namespace pickups_hearth

ScriptValue* tsl_Script_HearthCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_hearth;
    Frame frame(__func__);
    result->SetReal(0.0);
    thrown_pickup::Begin(self, other, frame, 1, kLift);
    thrown_pickup::Animate(self, other, kSpin);
    thrown_pickup::MakeShadow(self, other, kHearthShadow, kShadowSprite);
    Set(self, var::player_id, -1);
    const bool tournament = Eq(GetGlobal(var::t_on), 1);
    // Only in a tournament does the heart start with kick_off set.
    Set(self, var::kick_off, tournament ? 1 : 0);
    Set(self, var::dir, BuiltinReal(self, other, builtin::irandom, 360));
    Set(self, var::spd, kThrowSpeed);
    Set(self, var::coll_obj, -1);
    Set(self, var::dir2, -1);
    Set(self, var::dir2_used, 0);
    Set(self, var::b_count, 0);
    frame.Line(2);
    // A factor of 2 turns the 15 seconds into 30. The tournament's 1.5 seconds are not scaled.
    const double wait = tournament ? Seconds(kTournamentSeconds)
                                   : QfSpeed() * (kRestingSeconds * Product(var::artefact_mp_coin_blink));
    // A wait of 0 would never run out: the heart bursts on the next step.
    Set(self, var::delta_alarm, Eq(wait, 0) ? 1 : wait, 0);
    frame.Line(3);
    PlaceOnFreeCell(self, other);
    frame.Line(4);
    // Recorded after the placing, so the start is the free cell and not the point where the heart
    // was created.
    Set(self, var::start_x, Get(self, var::x));
    Set(self, var::start_y, Get(self, var::y));
    Set(self, var::medal_of_honor, 0);
    // The create event runs before the creator can mark the heart, so the first step looks at
    // medal_of_honor instead.
    Set(self, var::medal_of_honor_check, 1);
    Set(self, var::go_to_player, 0);
    Set(self, var::go_to_player_id, -1);
    // Starting values for the blast, which the end script reads only when the heart bursts.
    Set(self, var::ability_explode, 0);
    Set(self, var::explosion_radius, kRadius);
    Set(self, var::owner, kNoone);
    return result;
}

ScriptValue* tsl_Script_Hearth(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_hearth;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    Motion s = Here(self, other);
    thrown_pickup::Depth(s, frame, kLift);
    if (Eq(Get(self, var::medal_of_honor_check), 1)) {
        // Cleared at once so the alarm is restarted a single time. Repeated on every step, it
        // would never run out and a marked heart would never burst.
        Set(self, var::medal_of_honor_check, 0);
        if (Eq(Get(self, var::medal_of_honor), 1)) Set(self, var::delta_alarm, Seconds(kMedalSeconds), 0);
    }
    if (thrown_pickup::Resting(s, frame)) {
        if (Eq(Get(self, var::go_to_player), 0)) {
            Settle(s);
        } else if (CInstance* player = thrown_pickup::DrawnIn(s, kDrawInSpeed)) {
            // A player whose lives are full stops drawing the heart in. With the flag at 0 it
            // settles again from the next step on.
            if (Eq(Get(player, var::player_lives), Get(player, var::player_lives_max))) Set(self, var::go_to_player, 0);
        }
    }
    frame.Line(6);
    // Comes after all movement, so the shadow gets this step's position.
    ShadowFollows(s);
    return result;
}

ScriptValue* tsl_Script_HearthAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_hearth;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Nothing bursts yet: the new sprite is what lets the end script go on, and starting it at
    // image 0 plays the burst from its beginning.
    Set(self, var::sprite_index, kBurstSprite);
    Set(self, var::image_index, 0);
    return result;
}

ScriptValue* tsl_Script_HearthAlarm1(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Both push flags are dropped together, so neither is left set alone.
    Set(self, var::push, 0);
    Set(self, var::push_on, 0);
    return result;
}

ScriptValue* tsl_Script_HearthEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_hearth;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // While the heart still shows another sprite this event must do nothing, or it would burst
    // before its alarm.
    if (!Eq(Get(self, var::sprite_index), kBurstSprite)) return result;
    Value r;
    // Copied now because the blast needs the position after the heart has been destroyed.
    const double x = Get(self, var::x), y = Get(self, var::y), depth = Get(self, var::depth);
    // Both ends are included, so 3, 4, 5 or 6 small hearts fly out.
    const int32_t parts = Real_ToInt32(BuiltinReal(self, other, builtin::irandom_range, 3, 6));
    for (int32_t k = 0; k < parts; ++k) Create(self, other, x, y, depth, kHearthPart);
    frame.Line(2);
    const double sound = BuiltinReal(self, other, builtin::choose, kBurstSounds[0], kBurstSounds[1]);
    settings::PlaySound(self, other, r, {.sound = sound, .priority = kBurstPriority, .loop = 0, .pitch = -1});
    frame.Line(3);
    // The shadow is a separate instance and would stay behind if only the heart were destroyed.
    DestroyShadow(self, other);
    Builtin(self, other, r, builtin::instance_destroy);
    frame.Line(4);
    // In GameMaker a destroyed instance can still be read until its event ends, so the flag,
    // radius and owner are available here.
    if (AnyHolds(var::artefact_explosive_heart) || Eq(Get(self, var::ability_explode), 1))
        Blast(self, other, x, y, Get(self, var::explosion_radius), Get(self, var::owner));
    return result;
}

ScriptValue* tsl_Script_HearthPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, builtin::event_inherited);
    Set(self, var::pause_started, 0);
    // Each part draws its own direction, speed and spin, so the group scatters unevenly.
    Set(self, var::dir, BuiltinReal(self, other, builtin::irandom, 360));
    Set(self, var::spd, BuiltinReal(self, other, builtin::random_range, 2, 2.3));
    Set(self, var::rot, BuiltinReal(self, other, builtin::random_range, -10, 10));
    Set(self, var::frame, 0);
    return result;
}

ScriptValue* tsl_Script_HearthPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    const double d = Dtr();
    frame.Line(3);
    // Age counted in dt, so the flight lasts equally long at different frame rates.
    Set(self, var::frame, Get(self, var::frame) + d);
    const double spd = Get(self, var::spd), dir = Get(self, var::dir);
    Set(self, var::x, Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, spd * d, dir));
    Set(self, var::y, Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, spd * d, dir));
    Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::rot) * d);
    // A part slows but does not stop: at dt 1 a speed of 2.3 drops to 0.3 in ten steps, then to
    // 0.1, and stays there.
    if (Gt(spd, 0.2)) Set(self, var::spd, spd - 0.2 * d);
    frame.Line(4);
    // Up to an age of 10 the part only flies. Shrinking starts after that.
    if (!Gt(Get(self, var::frame), 10)) return result;
    const double scale = Get(self, var::image_xscale);
    // From scale 1, losing 0.05 a step at dt 1, a part needs about 18 steps to get down to 0.1 and
    // is then removed.
    if (Le(scale, 0.1)) {
        Value r;
        Builtin(self, other, r, builtin::instance_destroy);
        return result;
    }
    Set(self, var::image_xscale, scale - 0.05 * d);
    Set(self, var::image_yscale, Get(self, var::image_xscale));
    return result;
}
