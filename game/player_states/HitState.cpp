// The player's hit state (script 291): on the first step of a hit the
// invincibility, flash, sound, damage number and the answers of the items
// held; on every step the hit pose. The state never leaves itself: the
// player's Alarm 0 ends it.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/player_states/HitStateParts.h"

namespace player_states_hitstate {

namespace var = game::var;
namespace builtin = game::builtin;

// Plays out a hit on the player, with hit_first_frame deciding between the one-time answers and
// the pose alone. FirstFrame starts invincibility, flash and sound for any hit, then goes through
// the damage answers only when hitpoints is above zero. Most helpers read the hit from the
// player's own variables; only the frozen mirror passes its outcome on, through HitLocals. The
// damage number has to come before the versus scoring, which clears the attacker it looks at.
// HitFirstFrameClose comes last on both paths, because it lowers the flag.
constexpr int32_t kHitFlash = game::object::o_player_hit;
constexpr int32_t kHitNumber = game::object::o_hitpoints;
constexpr int32_t kHeart = game::object::o_hearth;
constexpr int32_t kCoin = game::object::o_coin;
constexpr int32_t kGoldenSkull = game::object::o_goldenskull;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kInvincibleAlarm = 5;
constexpr double kSkullKeeper = 3, kDropHearts = 2;  // global tournament
constexpr double kNoOne = -4;
constexpr double kMirrorSound = game::sound::snd_die_state_freeze;
constexpr double kRedBalloonIcon = game::sprite::s_red_balloon_picture,
                 kMedalIcon = game::sprite::s_medal_of_honor_picture,
                 kHandcuffsIcon = game::sprite::s_handcuffs_picture, kTokenIcon = game::sprite::s_token_picture,
                 kMirrorIcon = game::sprite::s_frozen_mirror_picture;
constexpr double kFreezeSeconds = 3;

inline int32_t Id(double v) { return Real_ToInt32(v); }

inline bool Exists(CInstance* self, CInstance* other, int32_t object) {
    return script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, object));
}

// The usual effect icon: four seconds in the player's list.
inline void Icon(CInstance* self, CInstance* other, double sprite) {
    script::Value r;
    effects::SendToItemsEffect(self, other, r,
                               {.side = script::Get(self, var::story_id), .sprite = sprite, .number = 0,
                                .duration = 4 * script::QfSpeed(), .merge = 0});
}

// Turns a script number into a loop count: 2.7 gives 2, and zero or a negative number gives no
// pass at all.
inline double Repeats(double count) { return count > 0 ? std::trunc(count) : 0; }

// The damage number drifts the way the player is knocked. In the
// skull-keeper mode only the golden skull's hits show one.
void DamageNumber(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(6);
    // The default stands for no skull. As an absent attacker has the same value, the condition
    // below also asks that there is an attacker; otherwise the two would match each other.
    double skull = kNoOne;
    if (Exists(self, other, kGoldenSkull)) skull = BuiltinReal(self, other, builtin::instance_find, kGoldenSkull, 0);
    frame.Line(7);
    const double tOn = GetGlobal(var::t_on), mode = GetGlobal(var::tournament), by = Get(self, var::hit_by_player);
    if (!(Eq(tOn, 0) || (Eq(tOn, 1) && Ne(mode, kSkullKeeper)) ||
          (Eq(tOn, 1) && Eq(mode, kSkullKeeper) && Ne(by, kNoOne) && Eq(by, skull))))
        return;
    // Created 20 pixels above the player, at a low depth so that it draws in front.
    const int32_t n = Id(script::BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                             Get(self, var::y) - 20, -1000, kHitNumber));
    SetOf(n, var::hitpoints, Get(self, var::hitpoints));
    // Only the horizontal part of the knock counts: a knockoff of 6 toward 180 degrees gives -2,
    // and a knock straight up gives 0.
    SetOf(n, var::hitpoint_x,
          BuiltinReal(self, other, builtin::lengthdir_x, Get(self, var::knockoff) / 3, Get(self, var::knockoff_dir)));
}

// Hearts of the drop-hearts mode, the red balloon and the medal of honor.
void Hearts(CInstance* self, CInstance* other, int32_t pn, script::Frame& frame) {
    using namespace script;
    frame.Line(8);
    double hearts = 0, fromArtefact = 0;
    frame.Line(9);
    const bool versus = Eq(GetGlobal(var::t_on), 1);
    // In this mode the hearts dropped equal the hit points of the hit; the artefacts below do not
    // apply in versus play.
    if (versus && Eq(GetGlobal(var::tournament), kDropHearts)) hearts = Get(self, var::hitpoints);
    if (!versus) {
        frame.Line(10);
        if (Eq(GetGlobal(var::artefact_red_balloon, pn), 1)) {
            // All lives but one turn into hearts: with 4 lives, 3 hearts drop and 1 life stays.
            // With a single life nothing drops, and no icon is shown.
            hearts += std::max(0.0, Get(self, var::player_lives) - 1);
            if (Gt(hearts, 0)) {
                Set(self, var::player_lives, 1);
                fromArtefact = 1;
                Icon(self, other, kRedBalloonIcon);
            }
        }
        frame.Line(11);
        // irandom(99) yields 0 to 99, so 25 of 100 values pass. The medal's heart is added to the
        // balloon's, 3 and 1 making 4.
        if (Eq(GetGlobal(var::inv_medal_of_honor, pn), 1) && Lt(BuiltinReal(self, other, builtin::irandom, 99), 25)) {
            hearts += 1;
            fromArtefact = 1;
            Icon(self, other, kMedalIcon);
        }
    }
    frame.Line(12);
    const double count = Repeats(hearts);
    for (double k = 0; Lt(k, count); ++k) {
        const int32_t h = Id(script::BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                                 Get(self, var::y), 0, kHeart));
        // Each heart carries the id of the player who lost it, along with the knock direction.
        SetOf(h, var::player_id, Get(self, var::id));
        SetOf(h, var::dir2, combat::ConvertDir360(self, other, {.direction = Get(self, var::knockoff_dir)}));
        // The mark goes on every heart of this hit once either artefact added some, so balloon
        // hearts carry it as well.
        if (Eq(fromArtefact, 1)) SetOf(h, var::medal_of_honor, 1);
    }
}

// The partner takes the same hit.
void Handcuffs(CInstance* self, CInstance* other, int32_t pn, script::Frame& frame) {
    using namespace script;
    frame.Line(14);
    const double partner = Get(self, var::player_coop);
    // The -1 for no partner is ruled out before the partner's lives are read through that id. A
    // partner without lives is not hit.
    if (!Eq(GetGlobal(var::artefact_handcuffs, pn), 1) || Eq(partner, -1) ||
        !Gt(GetOf(Id(partner), var::player_lives), 0))
        return;
    Value r;
    // Damage, knock, fade and direction are copied from this hit, while cause, killer and attacker
    // are passed as -1, so the partner's hit names nobody.
    combat::HitPlayer(self, other, r,
                      {.target = partner, .damage = Get(self, var::hitpoints), .knock = Get(self, var::knockoff),
                       .fade = Get(self, var::knockoff_fade), .direction = Get(self, var::knockoff_dir), .cause = -1,
                       .killed_by_name = -1, .killed_by_sprite = -1, .attacker = -1});
    Icon(self, other, kHandcuffsIcon);
}

// Two coins per hit point lost scatter, at most all the coins carried.
void Token(CInstance* self, CInstance* other, int32_t pn, script::Frame& frame) {
    using namespace script;
    frame.Line(15);
    const double coins = GetGlobal(var::inv_coins, pn);
    if (!Eq(GetGlobal(var::artefact_token, pn), 1) || !Gt(coins, 0)) return;
    // A hit of 3 asks for 6 coins; a player carrying 4 loses 4, so the purse cannot fall below
    // zero.
    double lost = Get(self, var::hitpoints) * 2;
    if (Gt(lost, coins)) lost = coins;
    SetGlobal(var::inv_coins, coins - lost, pn);
    // The collected total drops by the same amount as the purse, which keeps the two in step when
    // coins are scattered.
    SetGlobal(var::coins_collected, GetGlobal(var::coins_collected, pn) - lost, pn);
    const double count = Repeats(lost);
    for (double k = 0; Lt(k, count); ++k) {
        const int32_t c = Id(script::BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                                 Get(self, var::y), 0, kCoin));
        // The two directions are rolled separately, so a coin's dir and dir2 are unrelated, and
        // every coin gets its own pair.
        SetOf(c, var::dir, BuiltinReal(self, other, builtin::irandom, 359));
        SetOf(c, var::dir2, BuiltinReal(self, other, builtin::irandom, 359));
        SetOf(c, var::kick_off, 1);
        SetOf(c, var::spd, 4);
    }
    Icon(self, other, kTokenIcon);
}

// The frozen mirror's trigger: every live enemy stops for three seconds and
// is turned toward the player without damage.
void FrozenMirror(CInstance* self, CInstance* other, int32_t pn, player_states::HitLocals& h, script::Frame& frame) {
    using namespace script;
    frame.Line(16);
    const double mirrors = GetGlobal(var::inv_frozen_mirror, pn);
    // Three mirrors give a chance of 30 percent and a sure trigger at a count of 3, from 10 / 3
    // rounded. The division runs before the test for having a mirror at all, so max keeps it from
    // dividing by zero.
    h.mirror_chance = mirrors * 10;
    h.mirror_hits_needed = BuiltinReal(self, other, builtin::round, 10 / std::max(1.0, mirrors));
    frame.Line(17);
    // Without a mirror the function ends here and the stored counter stays untouched.
    if (!Gt(h.mirror_chance, 0)) return;
    h.mirror_fired = 0;
    const bool chance = Lt(BuiltinReal(self, other, builtin::irandom, 99), h.mirror_chance);
    // Either the roll succeeds or enough hits have passed without a trigger. The counter is
    // compared before this hit is added to it.
    if (chance || Ge(GetGlobal(var::inv_frozen_mirror_count, pn), h.mirror_hits_needed)) {
        h.mirror_fired = 1;
        const double freeze = QfSpeed() * kFreezeSeconds;
        CInstance* s = self;
        CInstance* o = other;
        // Inside the blocks self is the enemy and other the player.
        With(s, o, kEnemy, [&] {
            if (!Gt(Get(s, var::enemy_lives), 0) || !Eq(Get(s, var::invincible), 0)) return;
            // An enemy that cannot take damage is not frozen, yet it still receives the harmless
            // hit below.
            if (Eq(Get(s, var::can_take_damage), 1)) Set(s, var::freeze_time, freeze);
            // The angle runs from the enemy to the player, the reverse of the boomerang's, which
            // is what turns the enemy toward him.
            const double toPlayer = BuiltinReal(s, o, builtin::point_direction, Get(s, var::x), Get(s, var::y),
                                                Get(o, var::x), Get(o, var::y));
            Value r;
            combat::HitEnemy(s, o, r,
                             {.enemy = Get(s, var::id), .damage = 0, .knock = 0, .fade = 0.1, .direction = toPlayer,
                              .alarm_on = 0, .attacker = -1});
        });
        With(s, o, kEnemyStatic, [&] {
            if (!Gt(Get(s, var::enemy_lives), 0) || !Eq(Get(s, var::invincible), 0)) return;
            // Static enemies are frozen without a look at can_take_damage.
            Set(s, var::freeze_time, freeze);
            const double toPlayer = BuiltinReal(s, o, builtin::point_direction, Get(s, var::x), Get(s, var::y),
                                                Get(o, var::x), Get(o, var::y));
            Value r;
            combat::HitStaticEnemy(s, o, r,
                                   {.enemy = Get(s, var::id), .damage = 0, .splat = 1, .direction = toPlayer,
                                    .alarm_on = 0, .attacker = -1});
        });
        // Outside both loops, so the sound and icon come once per trigger, even if no enemy was
        // there to freeze.
        Value r;
        settings::PlayNewSound(self, other, r, {.sound = kMirrorSound, .priority = -14, .pitch = -1});
        Icon(self, other, kMirrorIcon);
    }
    // Called whether or not the mirror fired: it counts a miss and clears after a trigger.
    player_states::HitMirrorCounter(self, h);
}

// The first frame of a hit.
void FirstFrame(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    const int32_t pn = Id(Get(self, var::player_number));
    const double qf = QfSpeed();
    frame.Line(1);
    // Both times are in seconds and become whole steps: 1.5 plus 0.5 at 60 steps per second sets
    // the alarm to 120.
    Set(self, var::delta_alarm,
        BuiltinReal(self, other, builtin::round,
                    Get(self, var::player_invincibility_time) * qf + GetGlobal(var::add_invincibility_time, pn) * qf),
        kInvincibleAlarm);
    frame.Line(2);
    Set(self, var::toxic_damage_timer, 0);
    frame.Line(3);
    // The flash shifts 2 pixels toward the side the sprite faces, as a negative image_xscale flips
    // the offset, and the higher depth puts it behind the player.
    const double flash = script::BuiltinReal(self, other, builtin::instance_create_depth,
                                             Get(self, var::x) + Get(self, var::image_xscale) * 2, Get(self, var::y),
                                             Get(self, var::depth) + 2, kHitFlash);
    // The flash's id is kept on the player so that it can be reached later.
    Set(self, var::player_hit_fire, flash);
    SetOf(Id(flash), var::delta_image_speed, 0.3);
    frame.Line(4);
    Value r;
    settings::PlaySound(self, other, r,
                        {.sound = BuiltinReal(self, other, builtin::choose, Get(self, var::sound_hit1),
                                              Get(self, var::sound_hit2), Get(self, var::sound_hit3)),
                         .priority = 19,
                         .loop = 0,
                         .pitch = -1});
    frame.Line(5);
    // A hit without damage still brings invincibility, flash and sound, but no item, number or
    // score answers it.
    if (Gt(Get(self, var::hitpoints), 0)) {
        DamageNumber(self, other, frame);
        Hearts(self, other, pn, frame);
        frame.Line(13);
        // Outside versus play only. Hearts and HitVersusPoints stay outside this test because they
        // check the mode themselves.
        if (Eq(GetGlobal(var::t_on), 0)) {
            Handcuffs(self, other, pn, frame);
            Token(self, other, pn, frame);
            // Made anew for each hit; what has to last between hits is the global mirror counter.
            player_states::HitLocals h;
            FrozenMirror(self, other, pn, h, frame);
            player_states::HitPeacefulItems(self, other);
        }
        player_states::HitVersusPoints(self);
    }
    // Stands outside the damage test on purpose: skipped for a hit without damage, it would leave
    // the flag up and this function would run again on the next step.
    player_states::HitFirstFrameClose(self, other, frame);
}

}  // namespace player_states_hitstate

ScriptValue* tsl_Script_PlayerHitState(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    // The pose follows on the same step, so the first-frame answers still see the sprite and
    // speeds the player had when hit.
    if (Eq(Get(self, game::var::hit_first_frame), 1)) player_states_hitstate::FirstFrame(self, other, frame);
    player_states::HitPose(self);
    return result;
}
