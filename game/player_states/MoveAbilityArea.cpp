// The abilities that act on what stands about the player: the propeller's
// gust, the icicle's freeze and the costly nails.
#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/player_states/MoveStateParts.h"

namespace player_states {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kBoss = game::object::o_Boss;
constexpr int32_t kPropeller = game::object::o_propeller;
constexpr int32_t kIcicleMark = game::object::o_icicle_mark;
constexpr int32_t kAbilityNails = game::object::o_ability_nails;

constexpr double kPriority = -14;
constexpr double kOwnPitch = -1;
constexpr double kNoAttacker = -1;
constexpr double kEffectBelow = 3;  // the gust and the mark sit under the player's feet
constexpr double kNailsBelow = 4;   // the nails' centre, and the point they strike from

constexpr double kGustSound = game::sound::snd_move_ability_area_gust;
constexpr double kGustReach = 60;
constexpr double kGustKnock = 4.5;
constexpr double kGustFade = 0.1;

constexpr double kFreezeSound = game::sound::snd_die_state_freeze;
constexpr double kFreezeSeconds = 3;
constexpr double kFreezeFade = 0.1;

constexpr double kNailsSound = game::sound::snd_move_ability_area_nails;
constexpr double kNailsCost = 1;  // what the nails take from their user
constexpr double kNailsFade = 0.1;
constexpr double kNailsKnock = 3;
constexpr double kNailsReach = 60;
constexpr double kNailsBossReach = 70;

constexpr int32_t kAfterCases = 901;  // where every case of the dispatch goes on

// A live target that may be hit: lives left, and not invincible (in this order).
bool Hittable(CInstance* target) {
    return script::Gt(script::Get(target, var::enemy_lives), 0) && script::Eq(script::Get(target, var::invincible), 0);
}

void Sound(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = kPriority, .pitch = kOwnPitch});
}

}  // namespace

// Every walking enemy near the player is blown away from it, whatever its
// lives or state: the knock-back is written, no hit is dealt.
void AbilityPropeller(CInstance* self, CInstance* other, MoveLocals&) {
    using namespace script;
    CInstance* s = self;
    CInstance* o = other;
    MoveLine(467);
    With(s, o, kEnemy, [&] {
        MoveLine(468);
        const double x = Get(s, var::x), y = Get(s, var::y), px = Get(o, var::x), py = Get(o, var::y);
        if (!Lt(script::BuiltinReal(s, o, builtin::point_distance, x, y, px, py), kGustReach)) return;
        MoveLine(469);
        Set(s, var::knockoff, kGustKnock);
        MoveLine(470);
        Set(s, var::knockoff_fade, kGustFade);
        // Towards the player: the enemy is moved against it.
        MoveLine(471);
        Set(s, var::knockoff_dir, script::BuiltinReal(s, o, builtin::point_direction, x, y, px, py));
    });
    MoveLine(475);
    BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x), Get(self, var::y) + kEffectBelow, 0,
                kPropeller);
    MoveLine(478);
    Sound(self, other, kGustSound);
    MoveLine(479);
    MoveLine(kAfterCases);
}

// The whole room freezes: every live walking enemy that can take damage and
// every live pop-up enemy, each then hit for nothing. The hit's zero
// knock-back stops one that was being pushed.
void AbilityIcicle(CInstance* self, CInstance* other, MoveLocals&) {
    using namespace script;
    CInstance* s = self;
    CInstance* o = other;
    Value r;
    const auto towardsPlayer = [&] {
        return script::BuiltinReal(s, o, builtin::point_direction, Get(s, var::x), Get(s, var::y), Get(o, var::x),
                                   Get(o, var::y));
    };
    MoveLine(482);
    With(s, o, kEnemy, [&] {
        MoveLine(483);
        if (!Hittable(s)) return;
        MoveLine(484);
        if (Eq(Get(s, var::can_take_damage), 1)) Set(s, var::freeze_time, Seconds(kFreezeSeconds));
        MoveLine(485);
        combat::HitEnemy(s, o, r,
                         {.enemy = double(s->id), .damage = 0, .knock = 0, .fade = kFreezeFade,
                          .direction = towardsPlayer(), .alarm_on = 0, .attacker = kNoAttacker});
    });
    MoveLine(489);
    With(s, o, kEnemyStatic, [&] {
        MoveLine(490);
        if (!Hittable(s)) return;
        MoveLine(491);
        Set(s, var::freeze_time, Seconds(kFreezeSeconds));
        MoveLine(492);
        combat::HitStaticEnemy(s, o, r,
                               {.enemy = double(s->id), .damage = 0, .splat = 1, .direction = towardsPlayer(),
                                .alarm_on = 0, .attacker = kNoAttacker});
    });
    MoveLine(496);
    BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x), Get(self, var::y) + kEffectBelow, 1,
                kIcicleMark);
    MoveLine(499);
    Sound(self, other, kFreezeSound);
    MoveLine(500);
    MoveLine(kAfterCases);
}

// The nails cost their user a point first, whatever else they reach; then
// every live enemy and pop-up enemy near the nails' centre and every boss a
// little further that may be hurt takes their damage, credited to the user.
void AbilityNails(CInstance* self, CInstance* other, MoveLocals&) {
    using namespace script;
    Value r;
    MoveLine(519);
    BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x), Get(self, var::y) + kNailsBelow, -1,
                kAbilityNails);
    MoveLine(522);
    const double user = double(self->id);
    combat::HitPlayer(self, other, r,
                      {.target = user, .damage = kNailsCost, .knock = 0, .fade = kNailsFade,
                       .direction = BuiltinReal(self, other, builtin::irandom, 359), .cause = user,
                       .killed_by_name = -1, .killed_by_sprite = -1, .attacker = -1});
    MoveLine(524);
    const double nail_damage = 5;

    CInstance* s = self;
    CInstance* o = other;
    // The target's distance to the nails' centre and its direction towards
    // it, the player's place read anew for each target.
    const auto distance = [&] {
        return script::BuiltinReal(s, o, builtin::point_distance, Get(s, var::x), Get(s, var::y), Get(o, var::x),
                                   Get(o, var::y) + kNailsBelow);
    };
    const auto direction = [&] {
        return script::BuiltinReal(s, o, builtin::point_direction, Get(s, var::x), Get(s, var::y), Get(o, var::x),
                                   Get(o, var::y) + kNailsBelow);
    };
    MoveLine(526);
    With(s, o, kEnemy, [&] {
        MoveLine(527);
        if (!Hittable(s) || !Lt(distance(), kNailsReach)) return;
        MoveLine(528);
        combat::HitEnemy(s, o, r,
                         {.enemy = double(s->id), .damage = nail_damage, .knock = kNailsKnock, .fade = kNailsFade,
                          .direction = direction(), .alarm_on = 0, .attacker = double(o->id)});
    });
    MoveLine(533);
    With(s, o, kEnemyStatic, [&] {
        MoveLine(534);
        if (!Hittable(s) || !Lt(distance(), kNailsReach)) return;
        MoveLine(535);
        combat::HitStaticEnemy(s, o, r,
                               {.enemy = double(s->id), .damage = nail_damage, .splat = 1, .direction = direction(),
                                .alarm_on = 0, .attacker = double(o->id)});
    });
    MoveLine(540);
    if (Truth(BuiltinReal(self, other, builtin::instance_exists, kBoss))) {
        MoveLine(541);
        With(s, o, kBoss, [&] {
            MoveLine(542);
            if (!Gt(Get(s, var::boss_lives), 0) || !Eq(Get(s, var::hit_on_attack), 0) ||
                !Eq(Get(s, var::can_take_damage), 1) || !Lt(distance(), kNailsBossReach))
                return;
            MoveLine(543);
            combat::HitBoss(s, o, r, {.boss = double(s->id), .damage = nail_damage, .attacker = double(o->id)});
        });
    }
    MoveLine(549);
    Sound(self, other, kNailsSound);
    MoveLine(550);
    MoveLine(kAfterCases);
}

}  // namespace player_states
