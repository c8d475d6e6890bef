// The player's die state (script 292): on the first step of a death it shows
// the death, drops what the death drops and lets the player's and the
// partner's items answer, then hands over to the credit, summary and display
// sections (DieStateParts.h) in their fixed places; every step it runs the
// every-step section. It never writes state: a revive or the run's end does.
#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/player_states/DieStateParts.h"

namespace die_state {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kDieFire = game::object::o_player_hit;
constexpr int32_t kHitpoints = game::object::o_hitpoints;
constexpr int32_t kHeart = game::object::o_hearth;
constexpr int32_t kCoin = game::object::o_coin;
constexpr int32_t kGoldenSkull = game::object::o_goldenskull;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kController = game::object::o_MainController;
constexpr double kNoOne = -4;
constexpr double kDropHearts = 2;     // tournament modes
constexpr double kSkullKeeper = 3;
constexpr double kDailyRun = 2;

constexpr double kMedalIcon = game::sprite::s_medal_of_honor_picture;
constexpr double kHandcuffsIcon = game::sprite::s_handcuffs_picture;
constexpr double kTokenIcon = game::sprite::s_token_picture;
constexpr double kKeyPouchIcon = game::sprite::s_key_pouch_picture;
constexpr double kCoinPouchIcon = game::sprite::s_coin_pouch_picture;
constexpr double kRubberDuckIcon = game::sprite::s_rubber_duck_picture;
constexpr double kArtefactLossIcon = game::sprite::s_poop_picture;
constexpr double kFrozenMirrorIcon = game::sprite::s_frozen_mirror_picture;
constexpr double kFreezeSound = game::sound::snd_die_state_freeze;

// An effect icon in a player's list for four seconds.
void Icon(CInstance* self, CInstance* other, double list, double sprite) {
    script::Value r;
    effects::SendToItemsEffect(
        self, other, r, {.side = list, .sprite = sprite, .number = 0, .duration = 4 * script::QfSpeed(), .merge = 0});
}

// A repeat count: truncated toward zero, nothing for 0 or less.
int64_t Repeats(double count) { return count > 0 ? static_cast<int64_t>(count) : 0; }

// Steps 6 to 9: the damage number and the hearts, in and out of versus play.
void NumberAndHearts(CInstance* self, CInstance* other, script::Frame& frame, int32_t pn) {
    using namespace script;
    frame.Line(6);
    double skull = kNoOne;
    if (Truth(BuiltinReal(self, other, builtin::instance_exists, kGoldenSkull))) skull = GetOf(kGoldenSkull, var::id);
    frame.Line(7);
    const double tOn = GetGlobal(var::t_on), mode = GetGlobal(var::tournament);
    const double by = Get(self, var::hit_by_player);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double hitpoints = Get(self, var::hitpoints);
    const double knockoff = Get(self, var::knockoff), knockoffDir = Get(self, var::knockoff_dir);
    // The damage number appears outside versus play and in every versus mode but skull keeper.
    // There it appears only when the hitter is the golden skull itself. The test against kNoOne is
    // needed because skull also stays -4 when no golden skull exists, so a player hit by nobody
    // would otherwise match it.
    if (Eq(tOn, 0) || (Eq(tOn, 1) && Ne(mode, kSkullKeeper)) ||
        (Eq(tOn, 1) && Eq(mode, kSkullKeeper) && Ne(by, kNoOne) && Eq(by, skull))) {
        const double number =
            script::BuiltinReal(self, other, builtin::instance_create_depth, x, y - 20, -1000, kHitpoints);
        const int32_t n = static_cast<int32_t>(number);
        SetOf(n, var::hitpoints, hitpoints);
        // hitpoint_x gets the horizontal part of a third of the knockback: knockoff 6 toward 0
        // degrees gives 2, toward 90 degrees gives 0.
        SetOf(n, var::hitpoint_x, BuiltinReal(self, other, builtin::lengthdir_x, knockoff / 3, knockoffDir));
    }
    frame.Line(8);
    double hearts = 0, fromArtefact = 0;
    // In versus play hearts fall only in the drop-hearts mode, one per whole point in hitpoints,
    // and the medal is not looked at. Outside it the medal gives one heart when irandom(99), a
    // whole number from 0 to 99, is below 25, which is 25 cases in 100. The draw is made only for
    // a player who holds the medal.
    if (Eq(tOn, 1)) {
        if (Eq(mode, kDropHearts)) hearts = hitpoints;
    } else if (Eq(GetGlobal(var::inv_medal_of_honor, pn), 1) &&
               Lt(BuiltinReal(self, other, builtin::irandom, 99), 25)) {
        hearts += 1;
        fromArtefact = 1;
        Icon(self, other, Get(self, var::story_id), kMedalIcon);
    }
    frame.Line(9);
    for (int64_t k = Repeats(hearts); k > 0; --k) {
        const int32_t h =
            static_cast<int32_t>(script::BuiltinReal(self, other, builtin::instance_create_depth, x, y, 0, kHeart));
        SetOf(h, var::player_id, Get(self, var::id));
        SetOf(h, var::dir2, combat::ConvertDir360(self, other, {.direction = knockoffDir}));
        if (Eq(fromArtefact, 1)) SetOf(h, var::medal_of_honor, 1);
    }
}

// Steps 11 and 12: the dead player's handcuffs and token.
void HandcuffsAndToken(CInstance* self, CInstance* other, script::Frame& frame, int32_t pn) {
    using namespace script;
    const double coop = Get(self, var::player_coop);
    const double hitpoints = Get(self, var::hitpoints);
    frame.Line(11);
    // The partner must be ruled in before its lives are read, as coop is used as an instance id
    // and -1 means there is none. A partner already without lives is left alone.
    if (Eq(GetGlobal(var::artefact_handcuffs, pn), 1) && Ne(coop, -1) &&
        Gt(GetOf(static_cast<int32_t>(coop), var::player_lives), 0)) {
        Value r;
        combat::HitPlayer(self, other, r,
                          {.target = coop, .damage = hitpoints, .knock = Get(self, var::knockoff),
                           .fade = Get(self, var::knockoff_fade), .direction = Get(self, var::knockoff_dir),
                           .cause = -1, .killed_by_name = -1, .killed_by_sprite = -1, .attacker = -1});
        Icon(self, other, Get(self, var::story_id), kHandcuffsIcon);
    }
    frame.Line(12);
    if (Eq(GetGlobal(var::artefact_token, pn), 1) && Gt(GetGlobal(var::inv_coins, pn), 0)) {
        const double coins = GetGlobal(var::inv_coins, pn);
        // The loss is twice the hitpoints, capped at what the player holds so that inv_coins
        // cannot drop below 0. With 3 hitpoints and 10 coins 6 are lost and 4 stay; with 4 coins
        // all 4 are lost.
        const double lost = Gt(hitpoints * 2, coins) ? coins : hitpoints * 2;
        // This must be written before PartnerItems runs, which hands the coins still in inv_coins
        // to a partner with the coin pouch. Run after the pouch, the token would find nothing left
        // to drop.
        SetGlobal(var::inv_coins, coins - lost, pn);
        SetGlobal(var::coins_collected, GetGlobal(var::coins_collected, pn) - lost, pn);
        const double x = Get(self, var::x), y = Get(self, var::y);
        for (int64_t k = Repeats(lost); k > 0; --k) {
            const int32_t c =
                static_cast<int32_t>(script::BuiltinReal(self, other, builtin::instance_create_depth, x, y, 0, kCoin));
            SetOf(c, var::dir, BuiltinReal(self, other, builtin::irandom, 359));
            SetOf(c, var::dir2, BuiltinReal(self, other, builtin::irandom, 359));
            SetOf(c, var::kick_off, 1);
            SetOf(c, var::spd, 4);
        }
        Icon(self, other, Get(self, var::story_id), kTokenIcon);
    }
}

// Steps 13 to 15: what the partner's pouches and rubber ducks take or throw.
void PartnerItems(CInstance* self, CInstance* other, script::Frame& frame, int32_t pn) {
    using namespace script;
    const double coop = Get(self, var::player_coop);
    if (Eq(coop, -1)) return;
    const int32_t partner = static_cast<int32_t>(coop);
    const int32_t ppn = static_cast<int32_t>(GetOf(partner, var::player_number));
    frame.Line(13);
    if (Eq(GetGlobal(var::inv_key_pouch, ppn), 1)) {
        const double keys = GetGlobal(var::inv_keys, pn);
        if (Gt(keys, 0)) {
            SetGlobal(var::inv_keys, GetGlobal(var::inv_keys, ppn) + keys, ppn);
            SetGlobal(var::inv_keys, 0, pn);
        }
        // Shown even when the dead player had no key to give, because it sits outside the count
        // check; the coin pouch does the same.
        Icon(self, other, GetOf(partner, var::story_id), kKeyPouchIcon);
        // Needs at least five keys at the partner, counted after the transfer, and the grid cell
        // at 1. The text is then added to unlock_now only if it is not listed yet, since
        // ds_list_find_index gives -1 for a missing value.
        if (Gt(GetGlobal(var::inv_keys, ppn), 4) &&
            Eq(BuiltinReal(self, other, builtin::ds_grid_get, GetGlobal(var::log_locked), 3, 53), 1)) {
            const double list = GetGlobal(var::unlock_now);
            if (Eq(BuiltinReal(self, other, builtin::ds_list_find_index, list, "iceberg"), -1)) {
                Value r;
                Builtin(self, other, r, builtin::ds_list_add, list, "iceberg");
            }
        }
    }
    frame.Line(14);
    if (Eq(GetGlobal(var::inv_coin_pouch, ppn), 1)) {
        // Read again here, so coins the token has just scattered are not passed on: of 10 coins
        // with 6 scattered, the pouch receives 4.
        const double coins = GetGlobal(var::inv_coins, pn);
        if (Gt(coins, 0)) {
            SetGlobal(var::inv_coins, GetGlobal(var::inv_coins, ppn) + coins, ppn);
            SetGlobal(var::coins_collected, GetGlobal(var::coins_collected, ppn) + coins, ppn);
            SetGlobal(var::inv_coins, 0, pn);
            SetGlobal(var::coins_collected, GetGlobal(var::coins_collected, pn) - coins, pn);
        }
        Icon(self, other, GetOf(partner, var::story_id), kCoinPouchIcon);
    }
    frame.Line(15);
    const double ducks = GetGlobal(var::inv_rubber_duck, ppn);
    if (Gt(ducks, 0)) {
        // The draws in the order the call writes them.
        const double coinChance = BuiltinReal(self, other, builtin::irandom_range, 100, 200) * ducks;
        // Each chance is drawn once and then multiplied by the number of ducks: a key draw of 30
        // with 2 ducks gives 60. The draws stay separate statements in this order, because another
        // order would give each chance a different number from the random sequence.
        const double keyChance = BuiltinReal(self, other, builtin::irandom_range, 10, 50) * ducks;
        const double heartChance = BuiltinReal(self, other, builtin::irandom_range, 50, 100) * ducks;
        const double dir = BuiltinReal(self, other, builtin::irandom, 359);
        const double loot = combat::DropLoot(self, other,
                                             {.coin = coinChance, .key = keyChance, .heart = heartChance, .item = 0,
                                              .artefact = 0, .ability = 0, .direction = dir, .speed = 3.5,
                                              .x = Get(self, var::x), .y = Get(self, var::y) + 3, .player = -1});
        if (Gt(loot, 0)) Icon(self, other, GetOf(partner, var::story_id), kRubberDuckIcon);
    }
}

// The partner's poop artefact takes all its artefacts with this death: the
// gauge empties, the effects are undone, the speeds fall back to the base
// value and the single artefacts return to the pool.
void PartnerArtefactLoss(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(16);
    const double coop = Get(self, var::player_coop);
    if (Eq(coop, -1)) return;
    const int32_t partner = static_cast<int32_t>(coop);
    const int32_t q = static_cast<int32_t>(GetOf(partner, var::player_number));
    if (!Eq(GetGlobal(var::artefact_poop, q), 1) || !Gt(GetGlobal(var::artefacts_found, q), 0)) return;
    // Two different indexes are in use from here. The partner's story_id picks the gauge entries
    // on the controller and the icon list, while player_number, held in q, picks the global
    // entries and daily_mp. Nothing here makes them equal, so keep them apart.
    const double side = GetOf(partner, var::story_id);
    const int32_t s = static_cast<int32_t>(side);
    frame.Line(17);
    SetOf(kController, var::artefact_weight_old, 0, s);
    SetOf(kController, var::artefact_w_level, 0, s);
    SetOf(kController, var::artefact_w_left, 0.1, s);
    frame.Line(18);
    if (Eq(GetOf(kController, var::artefacts_weight_change, s), 1)) {
        for (const VariableRefEntry* v : {&var::artefact_w_wait, &var::aw_lerp_time, &var::aw_filler, &var::aw_fill_timer})
            SetOf(kController, *v, 0, s);
        Value r;
        // The sound must be stopped before its handle is overwritten with -1, because the handle
        // is what tells audio_stop_sound which sound to stop.
        Builtin(self, other, r, builtin::audio_stop_sound, GetOf(kController, var::artefact_fillup_sound, s));
        SetOf(kController, var::artefact_fillup_sound, -1, s);
    }
    frame.Line(19);
    SetGlobal(var::artefacts_found, 0, q);
    SetGlobal(var::artefacts_weight, 0, q);
    frame.Line(20);
    {
        Value r;
        combat::ResetArtefacts(self, other, r, {.first_player = q, .last_player = q});
    }
    frame.Line(21);
    // Read after the reset, so a change the reset makes to this value would count. A base of 2
    // gives player_speed 4, player_acc 0.8 and player_deacc 0.3.
    const double base = GetGlobal(var::mp_player_speed, q);
    SetOf(partner, var::player_speed, base * 2);
    SetOf(partner, var::player_acc, base * 0.4);
    SetOf(partner, var::player_deacc, base * 0.15);
    frame.Line(22);
    if (Eq(GetGlobal(var::run), kDailyRun)) SetOf(kController, var::daily_mp, 1, q);
    frame.Line(23);
    const double singles = GetGlobal(var::artefacts_singles_collected, q);
    const double pool = GetGlobal(var::artefacts_available);
    // Copies each entry that the pool lacks, so the pool gains no duplicates: singles a and b with
    // a pool of b and c leave b, c, a. The singles list is not changed inside the loop, which
    // keeps the index valid.
    for (double i = 0; Lt(i, BuiltinReal(self, other, builtin::ds_list_size, singles)); i += 1) {
        Value entry, r;
        Builtin(self, other, entry, builtin::ds_list_find_value, singles, i);
        if (Eq(BuiltinReal(self, other, builtin::ds_list_find_index, pool, entry), -1))
            Builtin(self, other, r, builtin::ds_list_add, pool, entry);
    }
    frame.Line(24);
    {
        Value r;
        // Must follow the loop, or there would be nothing to hand back. ds_list_clear empties the
        // list but keeps it, so the id in artefacts_singles_collected stays usable.
        Builtin(self, other, r, builtin::ds_list_clear, singles);
    }
    frame.Line(25);
    Icon(self, other, side, kArtefactLossIcon);
}

// The frozen mirror: a chance per mirror, and a counter of deaths without
// effect that makes the next one sure once it reaches the threshold.
void FrozenMirror(CInstance* self, CInstance* other, script::Frame& frame, int32_t p) {
    using namespace script;
    frame.Line(26);
    const double mirrors = GetGlobal(var::inv_frozen_mirror, p);
    const double chance = mirrors * 10;
    // The max with 1 keeps the division from meeting 0, as this is worked out before the check for
    // having a mirror. One mirror gives chance 10 and threshold 10, two give 20 and 5, three give
    // 30 and 3.
    const double threshold =
        BuiltinReal(self, other, builtin::round, 10 / BuiltinReal(self, other, builtin::max, 1, mirrors));
    frame.Line(27);
    if (!Gt(chance, 0)) return;
    frame.Line(28);
    double triggered = 0;
    // The counter is compared before this death is added to it. With one mirror and a counter at
    // 0, ten deaths without effect bring it to 10, and the eleventh triggers whatever the draw.
    if (Lt(BuiltinReal(self, other, builtin::irandom, 99), chance) ||
        Ge(GetGlobal(var::inv_frozen_mirror_count, p), threshold)) {
        triggered = 1;
        const double freeze = 3 * QfSpeed();
        frame.Line(29);
        // Inside the lambda self is the enemy and other is the dying player, because With rebinds
        // both names for each instance. A return there skips only that enemy, not the rest.
        With(self, other, kEnemy, [&] {
            if (!Gt(Get(self, var::enemy_lives), 0) || !Eq(Get(self, var::invincible), 0)) return;
            // An enemy that cannot take damage gets no freeze time but still receives the hit of 0
            // damage below. Static enemies get their freeze time without this test.
            if (Eq(Get(self, var::can_take_damage), 1)) Set(self, var::freeze_time, freeze);
            const double dir = BuiltinReal(self, other, builtin::point_direction, Get(self, var::x), Get(self, var::y),
                                           Get(other, var::x), Get(other, var::y));
            Value r;
            combat::HitEnemy(self, other, r,
                             {.enemy = Get(self, var::id), .damage = 0, .knock = 0, .fade = 0.1, .direction = dir,
                              .alarm_on = 0, .attacker = -1});
        });
        frame.Line(30);
        With(self, other, kEnemyStatic, [&] {
            if (!Gt(Get(self, var::enemy_lives), 0) || !Eq(Get(self, var::invincible), 0)) return;
            Set(self, var::freeze_time, freeze);
            const double dir = BuiltinReal(self, other, builtin::point_direction, Get(self, var::x), Get(self, var::y),
                                           Get(other, var::x), Get(other, var::y));
            Value r;
            combat::HitStaticEnemy(self, other, r,
                                   {.enemy = Get(self, var::id), .damage = 0, .splat = 1, .direction = dir,
                                    .alarm_on = 0, .attacker = -1});
        });
        frame.Line(31);
        Value r;
        settings::PlayNewSound(self, other, r, {.sound = kFreezeSound, .priority = -14, .pitch = -1});
        frame.Line(32);
        Icon(self, other, Get(self, var::story_id), kFrozenMirrorIcon);
    }
    frame.Line(33);
    const double count = GetGlobal(var::inv_frozen_mirror_count, p);
    // Goes up by one only after a death without effect. A trigger puts it back to 0, whether the
    // draw or the counter caused it.
    SetGlobal(var::inv_frozen_mirror_count, Lt(count, threshold) && Eq(triggered, 0) ? count + 1 : 0, p);
}

}  // namespace die_state

// Each call runs DieEveryStep, and before it the first-frame block when die_first_frame is 1. The
// script's own value is the real 0 left in result. The order inside the block matters, since later
// steps use what earlier ones wrote.
ScriptValue* tsl_Script_PlayerDieState(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace die_state;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (Eq(Get(self, var::die_first_frame), 1)) {
        frame.Line(1);
        Set(self, var::sprite_index, Get(self, var::die));
        frame.Line(2);
        // The offset follows image_xscale, so the fire sits 2 pixels to the right at scale 1 and 2
        // to the left at -1. Depth plus 2 puts it behind the player. DieEveryStep repeats these
        // same offsets, so change both together.
        const double fire = script::BuiltinReal(self, other, builtin::instance_create_depth,
                                                Get(self, var::x) + Get(self, var::image_xscale) * 2, Get(self, var::y),
                                                Get(self, var::depth) + 2, kDieFire);
        Set(self, var::player_die_fire, fire);
        SetOf(static_cast<int32_t>(fire), var::delta_image_speed, 0.3);
        frame.Line(3);
        // Closes the guard, so the whole block runs once until something sets the flag to 1 again.
        Set(self, var::die_first_frame, 0);
        Set(self, var::key_fire, 0);
        Set(self, var::holding_trigger, 0);
        frame.Line(4);
        {
            Value r;
            settings::PlaySound(self, other, r,
                                {.sound = Get(self, var::sound_die), .priority = 20, .loop = 0, .pitch = -1});
        }
        frame.Line(5);
        // A death with hitpoints at 0 or less skips the damage number, the drops, the item effects
        // and the kill credit. What follows the block runs either way.
        if (Gt(Get(self, var::hitpoints), 0)) {
            const int32_t pn = static_cast<int32_t>(Get(self, var::player_number));
            NumberAndHearts(self, other, frame, pn);
            frame.Line(10);
            if (Eq(GetGlobal(var::t_on), 0)) {
                HandcuffsAndToken(self, other, frame, pn);
                PartnerItems(self, other, frame, pn);
                PartnerArtefactLoss(self, other, frame);
                FrozenMirror(self, other, frame, pn);
            }
            player_states::DieKillCredit(self, other);
        }
        player_states::DieAfterDamage(self, other);
        if (Eq(GetGlobal(var::t_on), 0)) {
            player_states::DieKilledByRecord(self, other);
            player_states::DieRunSummary(self, other);
            player_states::DieUnlocks(self, other);
        }
        player_states::DieAlphaReset(self, other);
    }
    // Also runs on the first frame, by which time the fire has been made and its id stored for
    // this call to find.
    player_states::DieEveryStep(self, other);
    return result;
}
