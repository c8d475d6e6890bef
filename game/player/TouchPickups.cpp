// What the player's body touches after the hearts it takes: hearts it may not
// take are kicked away, gift chests open, the skull-keeper's skull is
// grabbed, coins and keys are taken or kicked; then the knockback a hit left
// moves the player, breaking props on the way while it is in the hit state.
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/player/PlayerParts.h"
#include "game/player/PlayerPickups.h"

namespace player_pickups {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace script;

namespace {

constexpr int32_t kGiftChest = game::object::o_gift_chest;
constexpr int32_t kGoldenSkull = game::object::o_goldenskull;
constexpr int32_t kSkullPickup = game::object::o_goldenskull_pickup;
constexpr int32_t kController = game::object::o_MainController;
constexpr int32_t kDestruct = game::object::o_Destruct;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr double kOpeningChestSprite = game::sprite::s_gift_chest_opening;
constexpr double kCoinSprite = game::sprite::s_status_bar_coin_icon, kKeySprite = game::sprite::s_status_bar_key_icon,
                 kHotCoinSprite = game::sprite::s_hot_coin_picture;
// The value of the global run for which an opened chest also adds to the daily score.
constexpr double kDailyRun = 2;
// Points for one chest before the player's multiplier: with daily_mp at 3 a chest adds 30 to
// daily_score.
constexpr double kDailyChestPoints = 10;
// The value of the global tournament in which the skull can be grabbed.
constexpr double kSkullKeeper = 3;
constexpr double kSkullWaitingSound = game::sound::snd_touch_pickups_skull_waiting,
                 kSkullSoundA = game::sound::snd_touch_pickups_skull_a,
                 kSkullSoundB = game::sound::snd_touch_pickups_skull_b, kSkullPriority = 10;
// GameMaker draws lower depths later, so this places the pickup in front of instances with a
// greater depth.
constexpr double kSkullPickupDepth = -1005;
constexpr double kPickupPriority = 13;
constexpr double kOsPs4 = 14, kOsXboxOne = 15;
// Cell of the log_locked grid, passed to ds_grid_get in its column-then-row order.
constexpr int32_t kIcebergColumn = 3, kIcebergRow = 53;
constexpr double kIcebergAfter = 4;  // keys beyond this unlock the iceberg
constexpr double kHalfWidth = 6;     // the knockback's test box about the player's feet

// Acts only for a player that TakesHearts turns down, and on at most one heart per step. The heart
// has to pass Live before its kick_off flag is read, and one whose flag is already set is left
// alone.
void HeartKick(CInstance* self, CInstance* other) {
    if (!Eq(GetGlobal(var::t_on), 0) || TakesHearts(self)) return;
    CInstance* heart = Live(InKickBox(self, other, kHearth));
    if (heart && Gt(Get(self, var::player_lives), 0) && Eq(Get(heart, var::kick_off), 0)) Kick(self, other, heart);
}

// Ends early on the two consoles, in a DRM-free game and while Steam is not initialised, so the
// Steam call is reached only where the client can answer it.
void ChestAchievement(CInstance* self, CInstance* other) {
    const double os = Get(self, var::os_type);
    if (Eq(os, kOsPs4) || Eq(os, kOsXboxOne)) return;
    if (!Eq(GetGlobal(var::drm_free), 0) || !Gt(BuiltinReal(self, other, builtin::steam_initialised), 0.5)) return;
    Value r;
    Builtin(self, other, r, builtin::steam_set_achievement, "ach_indy_is_that_you");
}

// Handles one chest per step, and only while t_on is 0. The chest's own open flag decides whether
// it still counts, so standing on it after it has opened does nothing more.
void GiftChest(CInstance* self, CInstance* other) {
    if (!Eq(GetGlobal(var::t_on), 0) || !MovingOrAbility(self) || !Touches(self, other, kGiftChest)) return;
    CInstance* chest = Live(TouchedId(self, other, kGiftChest));
    if (!chest || !Eq(Get(chest, var::open), 0)) return;
    // Raised before anything is counted: the next step's touch ends at the check above, so the
    // statistic and the score rise once for each opening.
    Set(chest, var::open, 1);
    Set(chest, var::sprite_index, kOpeningChestSprite);
    Set(chest, var::delta_image_speed, 0.4);
    Set(chest, var::player, Get(self, var::id));
    // The controller is persistent; without it there is nothing to count on.
    if (Exists(self, other, kController)) {
        SetOf(kController, var::other_stat, GetOf(kController, var::other_stat, 0) + 1, 0);
        if (Eq(GetGlobal(var::run), kDailyRun)) {
            // The multiplier is looked up under the player's number while daily_score is one
            // shared value. With a score of 200 and a multiplier of 1.5, the chest brings it to
            // 215.
            const double mp = GetOf(kController, var::daily_mp, Number(self));
            SetOf(kController, var::daily_score, GetOf(kController, var::daily_score) + kDailyChestPoints * mp);
        }
    }
    ChestAchievement(self, other);
}

// Needs t_on at 1, where the chest and coin code need 0, so those never act in the same mode as
// this grab. The level must also have started and not yet ended.
void GoldenSkull(CInstance* self, CInstance* other) {
    if (!(Eq(GetGlobal(var::tournament), kSkullKeeper) && Eq(GetGlobal(var::t_on), 1) &&
          Eq(GetGlobal(var::level_start), 1) && Eq(GetGlobal(var::levelend), 0)))
        return;
    // The touch is tested first, so the reads by object index that follow have a skull instance to
    // read from. A skull whose free is not 1 is ignored.
    if (!Touches(self, other, kGoldenSkull) || !Eq(GetOf(kGoldenSkull, var::free), 1) || !MovingOrAbility(self))
        return;
    Value r;
    // Chosen before the block below, which clears waiting; read after it, the waiting sound would
    // never be picked.
    const double sound = Eq(GetOf(kGoldenSkull, var::waiting), 1)
                             ? kSkullWaitingSound
                             : script::BuiltinReal(self, other, game::builtin::choose, kSkullSoundA, kSkullSoundB);
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = kSkullPriority, .pitch = -1});
    // Read from the player before the block, where the instance being changed is the skull; it
    // becomes the skull's follow_id.
    const double me = Get(self, var::id);
    // Separate variables for the block to work on, because self and other are needed again
    // afterwards to create the pickup.
    CInstance* skull = self;
    CInstance* outer = other;
    With(skull, outer, kGoldenSkull, [&] {
        // With free at 0 the test at the top fails on later steps, so the sound and the pickup are
        // not repeated until something frees the skull again.
        Set(skull, var::free, 0);
        Set(skull, var::waiting, 0);
        // Only instances: an unset ring or shadow must not name an object.
        if (CInstance* circle = Live(Get(skull, var::circle))) Set(circle, var::visible, 1);
        if (CInstance* shadow = Live(Get(skull, var::shadow))) Set(shadow, var::visible, 0);
        Set(skull, var::follow_id, me);
        // A skull made without its path has none to clear.
        const double path = Get(skull, var::path);
        if (Truth(BuiltinReal(skull, outer, builtin::path_exists, path)))
            Builtin(skull, outer, r, builtin::path_clear_points, path);
        Set(skull, var::on_the_path, 0);
    });
    // The pickup appears where the skull is, not where the player stands. Its id is kept so that
    // the animation speed goes to this one instance rather than to the object.
    const int32_t pickup = Id(BuiltinReal(self, other, builtin::instance_create_depth, GetOf(kGoldenSkull, var::x),
                                          GetOf(kGoldenSkull, var::y), kSkullPickupDepth, kSkullPickup));
    SetOf(pickup, var::delta_image_speed, 0.3);
}

// The artefact's entry is both the switch and the damage: 0 does nothing, 2 hits for 2. An
// invincible player gets neither the hit nor the effects after it.
void HotCoin(CInstance* self, CInstance* other, CInstance* coin) {
    const double heat = Entry(self, var::artefact_hot_coin);
    if (!Eq(Get(self, var::invincible), 0) || !Gt(heat, 0)) return;
    Value r;
    // Points from the player to the coin, so a coin straight to the right gives 0. Knockback
    // subtracts the vector of its direction, and a direction towards the source therefore throws
    // the player away from it.
    const double dir = BuiltinReal(self, other, builtin::point_direction, Get(self, var::x), Get(self, var::y),
                                   Get(coin, var::x), Get(coin, var::y));
    combat::HitPlayer(self, other, r,
                      {.target = Get(self, var::id), .damage = heat, .knock = 1, .fade = 0.1, .direction = dir,
                       .cause = double(coin->id), .killed_by_name = -1, .killed_by_sprite = -1, .attacker = -1});
    SetGlobal(var::ss_amp, 3);
    SetGlobal(var::ss_f, 0.2);
    // The duration scales with QfSpeed(): at 60 it is 240.
    effects::SendToItemsEffect(self, other, r,
                               {.side = Get(self, var::story_id), .sprite = kHotCoinSprite, .number = 0,
                                .duration = 4 * QfSpeed(), .merge = 0});
}

// One touched coin is handled per step: it may burn the player first, then it is taken without the
// small wallet or kicked with it.
void Coins(CInstance* self, CInstance* other) {
    if (!Eq(GetGlobal(var::t_on), 0) || !MovingOrAbility(self) || !Touches(self, other, kCoin)) return;
    CInstance* coin = Live(TouchedId(self, other, kCoin));
    // A coin already kicked off neither burns nor is taken. The null test also protects the later
    // reads through coin.
    if (!coin || !Eq(Get(coin, var::kick_off), 0)) return;
    // The hit comes first: it burns whether the coin is then taken or kicked.
    HotCoin(self, other, coin);
    // A hit that ended the player's step elsewhere may have taken the coin.
    coin = Live(double(coin->id));
    if (!coin) return;
    if (Eq(Entry(self, var::artefact_small_wallet), 0)) {
        Value r;
        TakeWithFlash(self, other, coin, kCoinSprite);
        // Both tallies below are kept per player under this number, and each rises by one for
        // every coin taken.
        const int32_t n = Number(self);
        SetGlobal(var::inv_coins, GetGlobal(var::inv_coins, n) + 1, n);
        SetGlobal(var::coins_collected, GetGlobal(var::coins_collected, n) + 1, n);
        settings::PlayNewSound(
            self, other, r,
            {.sound = script::BuiltinReal(self, other, game::builtin::choose, game::sound::snd_coin_touch_1,
                                          game::sound::snd_coin_touch_2, game::sound::snd_coin_touch_3),
             .priority = kPickupPriority,
             .pitch = -1});
        // Leaving here keeps a second coin inside the kick box from being kicked in the same step.
        return;
    }
    // The wallet's kick asks neither the coin's flag nor the player's lives.
    if (CInstance* kicked = Live(InKickBox(self, other, kCoin))) Kick(self, other, kicked);
}

// The orb's entry picks the branch: 0 takes a touched key, 1 kicks one in the kick box, and other
// values do neither.
void Keys(CInstance* self, CInstance* other) {
    const double orb = Entry(self, var::artefact_orb_of_spikes);
    if (Eq(GetGlobal(var::t_on), 0) && MovingOrAbility(self) && Eq(orb, 0)) {
        if (!Touches(self, other, kKey)) return;
        CInstance* key = Live(TouchedId(self, other, kKey));
        if (!key || !Eq(Get(key, var::kick_off), 0)) return;
        Value r;
        TakeWithFlash(self, other, key, kKeySprite);
        const int32_t n = Number(self);
        SetGlobal(var::inv_keys, GetGlobal(var::inv_keys, n) + 1, n);
        settings::PlayNewSound(
            self, other, r,
            {.sound = script::BuiltinReal(self, other, game::builtin::choose, game::sound::snd_key_touch_1,
                                          game::sound::snd_key_touch_2),
             .priority = kPickupPriority,
             .pitch = -1});
        // The count already includes the key just taken, and the test is strict: four keys stop
        // here, the fifth goes on.
        if (!Gt(GetGlobal(var::inv_keys, n), kIcebergAfter)) return;
        const double grid = GetGlobal(var::log_locked), list = GetGlobal(var::unlock_now);
        if (!Eq(BuiltinReal(self, other, builtin::ds_grid_get, grid, kIcebergColumn, kIcebergRow), 1)) return;
        // ds_list_find_index gives -1 for a name not in the list. Without this test a sixth key
        // would add the name again while the grid's cell still reads 1.
        if (!Eq(BuiltinReal(self, other, builtin::ds_list_find_index, list, "iceberg"), -1)) return;
        Builtin(self, other, r, builtin::ds_list_add, list, "iceberg");
        return;
    }
    // Also reached without the orb when the first condition failed for another reason, so the orb
    // is tested again. This branch asks neither t_on nor MovingOrAbility.
    if (!Eq(orb, 1)) return;
    CInstance* key = Live(InKickBox(self, other, kKey));
    if (key && Gt(Get(self, var::player_lives), 0) && Eq(Get(key, var::kick_off), 0)) Kick(self, other, key);
}

// The last two arguments ask for bounding boxes instead of precise shapes and leave the calling
// instance out. The result is an instance id, or noone when the rectangle is free.
double InRect(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2, int32_t object) {
    return BuiltinReal(self, other, builtin::collision_rectangle, x1, y1, x2, y2, object, 0, 1);
}

// A prop in the way of a player thrown by a hit breaks towards where the hit
// came from; a player walking does not break it.
void Break(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2) {
    CInstance* prop = Live(InRect(self, other, x1, y1, x2, y2, kDestruct));
    if (!prop || !Eq(Get(self, var::state), game::row::PlayerHitState)) return;
    Value r;
    // Set before instance_destroy, which runs the prop's Destroy event at once; values written
    // afterwards would come too late for it.
    Set(prop, var::destruct_dir, Get(self, var::knockoff_dir));
    Set(prop, var::destruct_player, -1);
    Builtin(self, other, r, builtin::instance_destroy, double(prop->id));
}

// Moves the player against knockoff_dir, one axis at a time, so a wall that blocks one axis still
// lets the player slide along the other.
void Knockback(CInstance* self, CInstance* other, double dtr) {
    if (Gt(Get(self, var::knockoff), 0)) {
        // Scaled by the step's time: a knockoff of 4 in direction 0 with dtr 1 gives kx 4 and ky
        // 0, which takes x from 100 to 96.
        const double length = Get(self, var::knockoff) * dtr, dir = Get(self, var::knockoff_dir);
        const double kx = BuiltinReal(self, other, builtin::lengthdir_x, length, dir);
        const double ky = BuiltinReal(self, other, builtin::lengthdir_y, length, dir);
        double x = Get(self, var::x);
        const double y = Get(self, var::y);
        // The same two boxes as the wall tests below, each shifted along one axis only. With x
        // 100, y 50 and kx 4 this one spans 90 to 102 across and 49 to 56 down.
        Break(self, other, x - kHalfWidth - kx, y - 1, x + kHalfWidth - kx, y + 6);
        Break(self, other, x - kHalfWidth, y - 1 - ky, x + kHalfWidth, y + 6 - ky);
        if (Eq(InRect(self, other, x - kHalfWidth - kx, y - 1, x + kHalfWidth - kx, y + 6, kLevelObject), kNoOne)) {
            // The local x moves too, so the vertical test starts from the new column; testing from
            // the old one could let a diagonal throw end inside a corner.
            x -= kx;
            Set(self, var::x, x);
        }
        if (Eq(InRect(self, other, x - kHalfWidth, y - 1 - ky, x + kHalfWidth, y + 6 - ky, kLevelObject), kNoOne))
            Set(self, var::y, y - ky);
        // Fades whether or not a wall stopped the move. A knockoff of 1 with a fade of 0.1 lasts
        // about ten steps at dtr 1.
        Set(self, var::knockoff, Get(self, var::knockoff) - Get(self, var::knockoff_fade) * dtr);
    }
    // The last fade can overshoot, as 0.05 less 0.1 does, and the rest is cut to 0.
    if (Lt(Get(self, var::knockoff), 0)) Set(self, var::knockoff, 0);
}

}  // namespace

}  // namespace player_pickups

namespace player {

// The knockback runs last, so every touch above is tested where the player stood before being
// thrown.
void TouchPickupsAndKnockback(CInstance* self, CInstance* other, const StepLocals& s) {
    using namespace player_pickups;
    HeartKick(self, other);
    GiftChest(self, other);
    GoldenSkull(self, other);
    Coins(self, other);
    Keys(self, other);
    Knockback(self, other, s.dtr);
}

}  // namespace player
