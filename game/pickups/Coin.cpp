// The coin: thrown out, it slides and bounces off walls, settles on a free
// cell, flies to the player who draws it in, and left lying it blinks four
// times and vanishes (exploding when armed or with explosive gold; taking a
// rope-loop holder's coins either way).
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/Pickup.h"
#include "game/pickups/PickupBlast.h"
#include "game/pickups/ThrownPickup.h"

namespace pickups_coin {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace items_pickup;
using namespace pickups_blast;

constexpr int32_t kCoinShadow = game::object::o_coin_shadow;
constexpr double kShadowSprite = game::sprite::spr_3078;
constexpr double kLift = 3, kSpin = 0.15;
constexpr double kRestingSeconds = 15;
constexpr double kBlinkSeconds = 0.17;
constexpr double kDrawInSpeed = 2.2;
// Counts the times the coin goes dark again in CoinAlarm1, not the alarm's firings; the first
// hiding, in CoinAlarm0, is not counted.
constexpr double kBlinks = 4;
constexpr double kRadius = 40;
constexpr double kLostCoinsSprite = game::sprite::spr_2882;
constexpr double kLostCoinsSeconds = 4;

// Rounded because the alarm is given a whole count. Self stands in for other as well, since
// rounding uses neither and CoinAlarm0 has no named other to pass.
inline double BlinkTime(CInstance* self) {
    return script::BuiltinReal(self, self, builtin::round, script::Seconds(kBlinkSeconds));
}

}  // namespace pickups_coin

ScriptValue* tsl_Script_CoinCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_coin;
    Frame frame(__func__);
    result->SetReal(0.0);
    thrown_pickup::Begin(self, other, frame, 2, kLift);
    thrown_pickup::Animate(self, other, kSpin);
    const int32_t shadow = thrown_pickup::MakeShadow(self, other, kCoinShadow, kShadowSprite);
    // The shadow starts on the coin's own frame; the step copies the frame again each time to keep
    // the two together.
    SetOf(shadow, var::image_index, Get(self, var::image_index));
    for (const VariableRefEntry* v : {&var::kick_off, &var::dir, &var::spd, &var::b_count, &var::blink,
                                      &var::ability_explode})
        Set(self, *v, 0);
    Set(self, var::coll_obj, -1);
    Set(self, var::blink_count, kBlinks);
    Set(self, var::explosion_radius, kRadius);
    // Handed to Blast as the owner of the explosion, so a coin that nobody claims explodes for
    // noone.
    Set(self, var::owner, kNoone);
    frame.Line(2);
    // The rest of 15 seconds is stretched or shortened by a global factor and by the product of
    // the artefact factors. With a speed of 60 and factors 1 and 0.5 it comes to 450.
    const double wait = BuiltinReal(self, other, builtin::round,
                                    QfSpeed() * ((kRestingSeconds * GetGlobal(var::mp_coin_blink)) *
                                                 Product(var::artefact_mp_coin_blink)));
    // A wait that rounds to 0 would never run out: the coin blinks on the
    // next step instead.
    Set(self, var::delta_alarm, Le(wait, 0) ? 1 : wait, 0);
    frame.Line(3);
    // Must come before start_x and start_y are stored, so that they record the cell the coin ended
    // up on.
    PlaceOnFreeCell(self, other);
    frame.Line(4);
    Set(self, var::start_x, Get(self, var::x));
    Set(self, var::start_y, Get(self, var::y));
    Set(self, var::go_to_player, 0);
    Set(self, var::go_to_player_id, -1);
    return result;
}

ScriptValue* tsl_Script_Coin(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_coin;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    Motion s = Here(self, other);
    thrown_pickup::Depth(s, frame, kLift);
    // It comes to the player only once that player's draw-in (which needs
    // the magnet) has picked it.
    if (thrown_pickup::Resting(s, frame)) {
        // Two ways to rest: with go_to_player 0 the coin settles, otherwise it is drawn toward its
        // player.
        if (Eq(Get(self, var::go_to_player), 0)) {
            Settle(s);
        } else {
            frame.Line(6);
            if (CInstance* player = thrown_pickup::DrawnIn(s, kDrawInSpeed)) {
                // A player holding the small wallet cancels the draw-in, so the next resting step
                // settles the coin instead. The slot is checked first because it indexes the
                // global array.
                const int32_t pn = PlayerSlot(Get(player, var::player_number));
                if (pn >= 0 && Eq(GetGlobal(var::artefact_small_wallet, pn), 1)) Set(self, var::go_to_player, 0);
            }
        }
    }
    frame.Line(7);
    // A negative result means there is no shadow to update.
    if (const int32_t shadow = ShadowFollows(s); shadow >= 0) SetOf(shadow, var::image_index, Get(self, var::image_index));
    return result;
}

ScriptValue* tsl_Script_CoinAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_coin;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Lets the blinking start only once; a repeat of this alarm must not restart a countdown
    // already running.
    if (!Eq(Get(self, var::blink), 0)) return result;
    Set(self, var::blink, 1);
    // The coin is hidden at once, so the first firing of alarm 1 shows it again.
    Set(self, var::image_alpha, 0);
    Set(self, var::delta_alarm, BlinkTime(self), 1);
    return result;
}

ScriptValue* tsl_Script_CoinAlarm1(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pickups_coin;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    // Firings alternate between showing and hiding, and only hiding lowers the count. From 4, the
    // first firing shows, the second hides and leaves 3, and so on; the eighth hides, reaches 0
    // and removes the coin.
    if (!Eq(Get(self, var::image_alpha), 0)) {
        Set(self, var::image_alpha, 0);
        Set(self, var::delta_alarm, BlinkTime(self), 1);
        Set(self, var::blink_count, Get(self, var::blink_count) - 1);
    } else {
        Set(self, var::image_alpha, 1);
        Set(self, var::delta_alarm, BlinkTime(self), 1);
    }
    frame.Line(2);
    if (!Le(Get(self, var::blink_count), 0)) return result;
    // Saved before the destruction so that the blast takes place where the coin lay.
    const double x = Get(self, var::x), y = Get(self, var::y);
    Builtin(self, other, r, builtin::instance_destroy);
    DestroyShadow(self, other);
    frame.Line(3);
    // Either condition is enough: the artefact held by any player, or this coin's own
    // ability_explode set to 1.
    if (AnyHolds(var::artefact_explosive_gold) || Eq(Get(self, var::ability_explode), 1))
        Blast(self, other, x, y, Get(self, var::explosion_radius), Get(self, var::owner));
    frame.Line(4);
    // Runs for each player, with self standing for that player instead of the coin. A return in
    // the block skips only the current player.
    With(self, other, kPlayer, [&] {
        if (!Gt(Get(self, var::player_lives), 0)) return;
        const int32_t pn = PlayerSlot(Get(self, var::player_number));
        if (pn < 0) return;
        const double coins = GetGlobal(var::inv_coins, pn);
        // A holder with no coins is skipped too, so no notice of a loss appears when nothing was
        // lost.
        if (!Eq(GetGlobal(var::artefact_rope_loop, pn), 1) || !Gt(coins, 0)) return;
        SetGlobal(var::inv_coins, 0, pn);
        // The lost coins also come off the collected total: with 30 in hand and 120 collected, 0
        // and 90 remain. The amount was copied first because the purse is already zeroed here.
        SetGlobal(var::coins_collected, GetGlobal(var::coins_collected, pn) - coins, pn);
        Value sent;
        effects::SendToItemsEffect(self, other, sent,
                                   {.side = Get(self, var::story_id), .sprite = kLostCoinsSprite, .number = 0,
                                    .duration = Seconds(kLostCoinsSeconds), .merge = 0});
    });
    return result;
}
