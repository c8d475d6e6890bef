// The first stretch of the player's interaction phase: the held ability
// object, the magnets that call still coins and hearts in, the end of toxic
// exposure, the tournament's weapon chests and the hearts the body takes
// (the drop-hearts match, an ordinary run with its artefacts, and the basket
// that passes hearts on to a partner).
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/OnlineCalls.h"
#include "game/SettingsCalls.h"
#include "game/WeaponsCalls.h"
#include "game/common/EngineParts.h"
#include "game/player/PlayerParts.h"
#include "game/player/PlayerPickups.h"

namespace player_pickups {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace script;

namespace {

constexpr int32_t kAcidPuddle = game::object::o_acid_puddle;
constexpr int32_t kVomitPuddle = game::object::o_vomit_puddle;
constexpr int32_t kSporeSmoke = game::object::o_redforest_spore_smoke;
constexpr int32_t kChest = game::object::o_chest;
constexpr int32_t kTournamentBoxes = game::object::o_tournament_boxes;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
constexpr double kFixedDepth = 999;            // ability_object_depth that pins the object at depth -1
// In pixels and exclusive: a pickup exactly 50 away is not called.
constexpr double kMagnetReach = 50;
constexpr double kNoNotice = 0;
constexpr double kHeartSprite = game::sprite::s_additional_hp_pop_up, kIdolSprite = game::sprite::s_idol_picture,
                 kMonsterHeartSprite = game::sprite::s_monster_heart_picture;
constexpr double kHookSprite = game::sprite::s_grappling_hook_picture, kBasketSprite = game::sprite::s_basket_picture;
constexpr double kHeartSoundA = game::sound::snd_additional_hp_a, kHeartSoundB = game::sound::snd_additional_hp_b,
    kHeartPriority = 10;
constexpr double kToxicWorld = 5;
constexpr double kDropHearts = 2;
constexpr double kIdolLuck = 10;   // irandom(99) at most this: 11 chances in 100
constexpr double kMostHearts = 99;
constexpr double kBerserkAt = 15;
constexpr double kMonsterHeartPrice = 3;
constexpr int32_t kAssistColumn = 2, kAssistRow = 12;
constexpr double kAssistAfter = 4;  // passed hearts beyond this unlock the assist

// True when a pickup lies still and no player has called it. thrown_pickup::DrawnIn clears
// go_to_player when the player is gone, which makes the pickup free again.
bool Draws(CInstance* pickup) {
    return Eq(Get(pickup, var::spd), 0) && Eq(Get(pickup, var::go_to_player), 0);
}

// Every still, undrawn pickup of `object` nearer than the reach flies to the
// player; one another player already draws keeps that player.
void Magnetise(CInstance* self, CInstance* other, int32_t object) {
    const double px = Get(self, var::x), py = Get(self, var::y), me = Get(self, var::id);
    CInstance* visitor = self;
    CInstance* outer = other;
    With(visitor, outer, object, [&] {
        const double d = BuiltinReal(visitor, outer, builtin::point_distance, px, py, Get(visitor, var::x),
                                     Get(visitor, var::y));
        if (!Lt(d, kMagnetReach) || !Draws(visitor)) return;
        // This only marks the pickup with the player it should go to; the move belongs to the
        // pickup's own step, so nothing is taken here.
        Set(visitor, var::go_to_player, 1);
        Set(visitor, var::go_to_player_id, me);
    });
}

void Magnets(CInstance* self, CInstance* other) {
    if (!Eq(GetGlobal(var::t_on), 0)) return;
    if (!(Eq(Entry(self, var::inv_magnet), 1) && Gt(Get(self, var::player_lives), 0) &&
          Eq(Get(self, var::player_ready_to_fight), 1) && Eq(Get(self, var::jump_in_door), 0) &&
          Eq(GetGlobal(var::start_load_next), 0)))
        return;
    // The coins' own step has no draw-in: only the magnet calls them.
    if (Eq(Entry(self, var::artefact_small_wallet), 0) && Exists(self, other, kCoin)) Magnetise(self, other, kCoin);
    const double lives = Get(self, var::player_lives);
    // Hearts come only when a whole one fits: with a maximum of 6, 5 lives call them and 5.5 do
    // not.
    if (Gt(lives, 0) && Le(lives + 1, Get(self, var::player_lives_max)) &&
        Eq(Entry(self, var::artefact_nettle), 0) && !Eq(Get(self, var::skin), kNoHeartsSkin))
        Magnetise(self, other, kHearth);
}

// Clears the timer only when every test passes: outside the acid, the spores and the vomit, and in
// world 5. In another world the timer is left as it is, even away from all three.
void ToxicEnd(CInstance* self, CInstance* other) {
    if (!Gt(Get(self, var::toxic_damage_timer), 0)) return;
    if (InFootBox(self, other, kAcidPuddle)) return;
    if (Touches(self, other, kSporeSmoke)) return;
    if (!Eq(GetGlobal(var::world_number), kToxicWorld)) return;
    if (InFootBox(self, other, kVomitPuddle)) return;
    Set(self, var::toxic_damage_timer, 0);
}

void WeaponChest(CInstance* self, CInstance* other) {
    if (!Touches(self, other, kChest)) return;
    Value r;
    // Must come before boxes is lowered below: only a chest taken from a full set restarts the
    // cooldown. With max_boxes 4, taking at 4 sets the alarm and taking at 3 does not.
    if (Eq(GetGlobal(var::can_drop), 0) && Eq(GetGlobal(var::boxes), GetGlobal(var::max_boxes)))
        SetOf(kTournamentBoxes, var::delta_alarm, GetGlobal(var::box_cooldown) * QfSpeed(), 0);
    CInstance* chest = Live(TouchedId(self, other, kChest));
    if (!chest) return;
    // Made while the chest still exists, since its place and depth are read from it; the sprite
    // follows once the new gun is known.
    const int32_t flash =
        Id(BuiltinReal(self, other, builtin::instance_create_depth, Get(chest, var::x), Get(chest, var::y) - 15,
                       Get(chest, var::depth) - 5, kGunView));
    // The chest's entry in array_box is set to 0 before the chest is destroyed, because the index
    // is element 2 of its own chest_tile.
    SetOf(kLevelGenerator, var::array_box, 0, Element(Id(Get(chest, var::chest_tile)), 2));
    Builtin(self, other, r, builtin::instance_destroy, double(chest->id));
    Set(self, var::gun, weapons::GunChoose(self, other));
    weapons::GunStats(self, other, r);
    weapons::GunTipSelect(self, other, r);
    weapons::GunFlashSelect(self, other, r);
    // The held gun is the player's own, but a gun that went is not read.
    CInstance* gun = Live(Get(self, var::player_gun));
    if (gun) SetOf(flash, var::sprite_index, Get(gun, var::outline));
    SetGlobal(var::boxes, GetGlobal(var::boxes) - 1);
    if (gun) Set(gun, var::bullets, 0);
}

void HeartSound(CInstance* self, CInstance* other) {
    Value r;
    settings::PlayNewSound(
        self, other, r,
        {.sound = script::BuiltinReal(self, other, game::builtin::choose, kHeartSoundA, kHeartSoundB),
         .priority = kHeartPriority,
         .pitch = -1});
}

// Needs t_on at 1 where OrdinaryHearts needs 0, so of the two only one can act in a step. No
// artefact has a say here: the heart is worth one life and nothing else.
void DropHearts(CInstance* self, CInstance* other) {
    if (!(Eq(GetGlobal(var::tournament), kDropHearts) && Eq(GetGlobal(var::t_on), 1) &&
          Eq(GetGlobal(var::level_start), 1) && Eq(GetGlobal(var::levelend), 0) && MovingOrAbility(self)))
        return;
    if (!Touches(self, other, kHearth)) return;
    if (!Ge(Get(self, var::player_lives_max), Get(self, var::player_lives) + 1)) return;
    CInstance* heart = Live(TouchedId(self, other, kHearth));
    if (!heart || !Eq(Get(heart, var::kick_off), 0)) return;
    TakeWithFlash(self, other, heart, kHeartSprite);
    Set(self, var::player_lives, Get(self, var::player_lives) + 1);
    HeartSound(self, other);
}

void Notice(CInstance* self, CInstance* other, double sprite) {
    Value r;
    effects::SendToItemsEffect(self, other, r,
                               {.side = Get(self, var::story_id), .sprite = sprite, .number = kNoNotice,
                                .duration = 4 * QfSpeed(), .merge = 0});
}

// Gives one heart to the player, then settles the artefacts that react to it. The order is idol,
// monster heart, hook, and one heart can set off all three.
void TakeHeart(CInstance* self, CInstance* other, CInstance* heart) {
    Value r;
    TakeWithFlash(self, other, heart, kHeartSprite);
    const bool lucky = Eq(Entry(self, var::inv_idol), 1) &&
                       Le(BuiltinReal(self, other, builtin::irandom, 99), kIdolLuck);
    // Luck raises the maximum instead of healing: 3 of 6 lives becomes 3 of 7. At a maximum of 99
    // even a lucky heart heals as usual.
    if (lucky && Lt(Get(self, var::player_lives_max), kMostHearts)) {
        Set(self, var::player_lives_max, Get(self, var::player_lives_max) + 1);
        // Tested after the raise, so going from 14 to 15 is the first that counts, and every later
        // raise asks again.
        if (Ge(Get(self, var::player_lives_max), kBerserkAt)) online::AchievementSetBerserk(self, other, r);
        Notice(self, other, kIdolSprite);
    } else {
        Set(self, var::player_lives, Get(self, var::player_lives) + 1);
    }
    const int32_t n = Number(self);
    if (Eq(Entry(self, var::artefact_monster_heart), 1) && Gt(Entry(self, var::inv_coins), 0)) {
        const double coins = Entry(self, var::inv_coins);
        // A purse with less than the price is emptied, and coins_collected falls by what was
        // really paid: 2 coins cost 2, while 10 leave 7. With exactly 3 the other branch runs and
        // leaves 0.
        if (Lt(coins - kMonsterHeartPrice, 0)) {
            SetGlobal(var::coins_collected, GetGlobal(var::coins_collected, n) - coins, n);
            SetGlobal(var::inv_coins, 0, n);
        } else {
            SetGlobal(var::coins_collected, GetGlobal(var::coins_collected, n) - kMonsterHeartPrice, n);
            SetGlobal(var::inv_coins, coins - kMonsterHeartPrice, n);
        }
        Notice(self, other, kMonsterHeartSprite);
    }
    CInstance* partner = Live(Get(self, var::player_coop));
    // With the hook, each heart taken costs a living partner a hit of 1 damage, sent with a knock
    // of 0 and a random direction.
    if (!Eq(Get(self, var::player_coop), -1) && Eq(Entry(self, var::artefact_grappling_hook), 1) && partner &&
        Gt(Get(partner, var::player_lives), 0)) {
        const double dir = BuiltinReal(self, other, builtin::irandom, 360);
        combat::HitPlayer(self, other, r,
                          {.target = Get(self, var::player_coop), .damage = 1, .knock = 0, .fade = 0.1,
                           .direction = dir, .cause = -1, .killed_by_name = -1, .killed_by_sprite = -1,
                           .attacker = -1});
        Notice(self, other, kHookSprite);
    }
    HeartSound(self, other);
}

// The caller has already checked that the partner is alive and below the maximum; nothing here
// tests it again.
void PassHeart(CInstance* self, CInstance* other, CInstance* heart, CInstance* partner) {
    Value r;
    TakeWithFlash(self, other, heart, kHeartSprite);
    Set(partner, var::player_lives, Get(partner, var::player_lives) + 1);
    HeartSound(self, other);
    Notice(self, other, kBasketSprite);
    const int32_t story = Id(Get(self, var::story_id));
    // Counted under the giver's story_id, although the life went to the partner.
    SetGlobal(var::coop_hp_received, GetGlobal(var::coop_hp_received, story) + 1, story);
    // The fifth passed heart is the first to get past this, as 4 is not greater than 4.
    if (!Gt(GetGlobal(var::coop_hp_received, story), kAssistAfter)) return;
    const double grid = GetGlobal(var::log_locked), list = GetGlobal(var::unlock_now);
    // The cell must still be 1 in the log_locked grid and the text not yet in the list, so further
    // hearts do not list "assist" twice. The search returns -1 when the text is not found.
    if (!Eq(BuiltinReal(self, other, builtin::ds_grid_get, grid, kAssistColumn, kAssistRow), 1)) return;
    if (!Eq(BuiltinReal(self, other, builtin::ds_list_find_index, list, "assist"), -1)) return;
    Builtin(self, other, r, builtin::ds_list_add, list, "assist");
}

void OrdinaryHearts(CInstance* self, CInstance* other) {
    if (!Eq(GetGlobal(var::t_on), 0)) return;
    // This branch returns even when no heart is touched: the basket below serves only a player who
    // cannot take hearts for themselves.
    if (TakesHearts(self)) {
        if (!Touches(self, other, kHearth)) return;
        CInstance* heart = Live(TouchedId(self, other, kHearth));
        if (heart && Eq(Get(heart, var::kick_off), 0)) TakeHeart(self, other, heart);
        return;
    }
    if (!(Gt(GetGlobal(var::players), 1) && !Eq(Get(self, var::player_coop), -1) &&
          !Eq(Get(self, var::skin), kNoHeartsSkin) && Eq(Entry(self, var::inv_basket), 1)))
        return;
    // The partner is read only while it stands.
    CInstance* partner = Live(Get(self, var::player_coop));
    // Settled before any heart is looked for, so a heart stays where it is when the partner is
    // dead or full.
    if (!partner || !Gt(Get(partner, var::player_lives), 0) ||
        !Lt(Get(partner, var::player_lives), Get(partner, var::player_lives_max)))
        return;
    if (!Touches(self, other, kHearth)) return;
    CInstance* heart = Live(TouchedId(self, other, kHearth));
    if (heart && Eq(Get(heart, var::kick_off), 0)) PassHeart(self, other, heart, partner);
}

}  // namespace

}  // namespace player_pickups

namespace player {

// The order counts within a step: the magnets judge the room for hearts by the lives from before
// this step's hearts, and the two heart functions run last. Each helper tests its own conditions
// and returns when they fail, so all are called every time.
void AbilityMagnetsChestsHearts(CInstance* self, CInstance* other, const StepLocals&) {
    using namespace player_pickups;
    // Only an instance follows: a value that names an object would move all of its kind.
    if (CInstance* held = Live(Get(self, var::ability_object))) {
        Set(held, var::x, Get(self, var::x));
        Set(held, var::y, Get(self, var::y) + Get(self, var::ability_object_offset));
        const double offset = Get(self, var::ability_object_depth);
        // Any other offset is relative to the player: depth -120 with offset -5 gives -125, drawn
        // in front of them.
        Set(held, var::depth, Eq(offset, kFixedDepth) ? -1 : Get(self, var::depth) + offset);
    }
    Magnets(self, other);
    ToxicEnd(self, other);
    WeaponChest(self, other);
    DropHearts(self, other);
    OrdinaryHearts(self, other);
}

}  // namespace player
