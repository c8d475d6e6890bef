// The dungeon boss's spat lumps: each flies straight on, hurting the players
// it touches while the boss lives and killing the enemies, bounces off walls
// (and, once it has met one, off the boss) with stones and smoke, turning at
// a player who lies near its new way, and bursts into shards when the boss
// has made it explosive and it meets a wall, or when the boss dies.
#include <algorithm>
#include <cmath>

#include "game/CombatCalls.h"
#include "game/SettingsCalls.h"
#include "game/bosses/DungeonBossPieces.h"

namespace dungeon_boss_projectile {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace dungeon_boss_pieces;
using effect_common::IrandomRange;
using effect_common::RandomRange;

constexpr double kNoone = -4;
constexpr double kHeadCut = 8;      // a player is hit below its head
constexpr double kReach = 8;        // stones and smoke leave from its rim
constexpr double kWallCentre = 8;   // it bounces off a wall cell's middle
constexpr double kAimCone = 70;     // a player this near its new way is aimed at
constexpr double kNearBoss = 50;    // drawn in front until this far from the boss

inline void BounceSound(CInstance* self, CInstance* other) {
    const double sound =
        script::BuiltinReal(self, other, builtin::choose, game::sound::snd_dungeon_boss_projectile_bounce_sound,
                            game::sound::snd_dungeon_boss_projectile_bounce_sound_2,
                            game::sound::snd_dungeon_boss_projectile_bounce_sound_3);
    Sound(self, other, sound, kSoundPriority);
}

// Stones and smoke thrown back the way it came, before it turns.
void Scatter(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y), dir = Get(self, var::dir);
    const double depth = Get(self, var::depth);
    for (int32_t i = 0; i < 3; ++i) {
        const double d = dir + IrandomRange(self, other, -10, 10);
        const int32_t stone = effect_common::Create(self, other, x + LengthX(self, other, kReach, d),
                                                    y + LengthY(self, other, kReach, d), depth, kStone);
        SetOf(stone, var::dir, dir + IrandomRange(self, other, 120, 240));
        SetOf(stone, var::spd, RandomRange(self, other, 0.5, 1.5));
    }
    const int32_t puffs = int32_t(IrandomRange(self, other, 2, 3));
    for (int32_t i = 0; i < puffs; ++i) {
        const int32_t puff = Puff(self, other, x + LengthX(self, other, kReach, dir),
                                  y + LengthY(self, other, kReach, dir), 0.3, 0.6);
        SetOf(puff, var::smoke_dir, dir + IrandomRange(self, other, 120, 240));
    }
}

// A living player near the new way draws it straight at them; with
// several players a fallen nearest one gives way to the furthest. With no
// player at all it keeps the way it bounced.
void ReAim(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    double p = BuiltinReal(self, other, builtin::instance_nearest, x, y, kPlayer);
    if (!effect_common::Live(self, other, p)) return;
    if (Gt(GetGlobal(var::players), 1) && Le(GetOf(int32_t(p), var::player_lives), 0)) {
        p = BuiltinReal(self, other, builtin::instance_furthest, x, y, kPlayer);
        if (!effect_common::Live(self, other, p)) return;
    }
    const double dir = Get(self, var::dir);
    const double toward = Direction(self, other, x, y, GetOf(int32_t(p), var::x), GetOf(int32_t(p), var::y));
    const double turn = BuiltinReal(self, other, builtin::angle_difference, toward, dir);
    if (Le(std::fabs(turn), kAimCone)) Set(self, var::dir, dir + turn);
}

// After a bounce: the new spin and the knock. The caller has turned it.
void Bounced(CInstance* self, CInstance* other) {
    ReAim(self, other);
    script::Set(self, var::rot, Spin(self, other));
    BounceSound(self, other);
}

void Burst(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y), depth = Get(self, var::depth);
    const double shadow = Get(self, var::shadow);
    if (effect_common::Live(self, other, shadow)) {
        Value r;
        Builtin(self, other, r, builtin::instance_destroy, shadow);
    }
    const int32_t puffs = int32_t(IrandomRange(self, other, 5, 7));
    for (int32_t i = 0; i < puffs; ++i) Puff(self, other, x, y, 0.3, 0.6);
    const int32_t shards = int32_t(IrandomRange(self, other, 7, 9));
    for (int32_t i = 0; i < shards; ++i) effect_common::Create(self, other, x, y, depth, kLumpPart);
    const double sound =
        BuiltinReal(self, other, builtin::choose, game::sound::snd_dungeon_boss_projectile_burst,
                    game::sound::snd_dungeon_boss_projectile_burst_2, game::sound::snd_dungeon_boss_projectile_burst_3);
    Sound(self, other, sound, kSoundPriority);
    // Gone last, so that what it leaves is made from where it was.
    effect_common::Destroy(self, other);
}

// Every living, hurtable player whose body below the head it touches.
bool HitPlayers(CInstance* self, CInstance* other) {
    using namespace script;
    const double bossId = GetGlobal(var::boss_id);
    if (!effect_common::Live(self, other, bossId)) return false;
    CInstance* const lump = self;
    const double id = double(lump->id), x = Get(lump, var::x), y = Get(lump, var::y);
    const double damage = 2 * GetGlobal(var::mp_enemies_damage);
    // The killer's name and picture are read at the first hit only.
    Value name, sprite, r;
    bool named = false;
    const auto killer = [&] {
        if (named) return;
        named = true;
        Read(lump, var::show_name.slot, *name);
        Read(lump, var::show_sprite.slot, *sprite);
    };
    bool hit = false;
    With(self, other, kPlayer, [&] {
        const double met = BuiltinReal(self, other, builtin::collision_rectangle, Get(self, var::bbox_left),
                                       Get(self, var::bbox_top) + kHeadCut, Get(self, var::bbox_right),
                                       Get(self, var::bbox_bottom), id, 0, 0);
        if (Eq(met, kNoone)) return;
        if (!Gt(Get(self, var::player_lives), 0) || !Eq(Get(self, var::invincible), 0)) return;
        const double px = Get(self, var::x), py = Get(self, var::y);
        killer();
        combat::HitPlayer(lump, self, r,
                          {.target = double(self->id), .damage = damage, .knock = 3, .fade = 0.1,
                           .direction = Direction(self, other, px, py, x, y), .cause = id, .killed_by_name = name,
                           .killed_by_sprite = sprite, .attacker = bossId});
        hit = true;
    });
    return hit;
}

// Every ordinary enemy it touches dies, whoever it is; none gets the credit.
bool HitEnemies(CInstance* self, CInstance* other) {
    using namespace script;
    if (!effect_common::Exists(self, other, kEnemy)) return false;
    CInstance* const lump = self;
    const double id = double(lump->id), x = Get(lump, var::x), y = Get(lump, var::y);
    const double damage = std::max(kInstantDeathDamage, 2 * GetGlobal(var::mp_enemies_damage));
    bool hit = false;
    Value r;
    With(self, other, kEnemy, [&] {
        if (!MeetsHere(self, other, id)) return;
        if (!Gt(Get(self, var::enemy_lives), 0) || !Eq(Get(self, var::damage_alarm_on), 0)) return;
        const double ex = Get(self, var::x), ey = Get(self, var::y);
        combat::HitEnemy(lump, self, r,
                         {.enemy = double(self->id), .damage = damage, .knock = 3, .fade = 0.1,
                          .direction = Direction(self, other, ex, ey, x, y), .alarm_on = 0, .attacker = -1});
        hit = true;
    });
    return hit;
}

struct Move {
    double hx, hy;
};
inline Move Ahead(CInstance* self, CInstance* other, double f) {
    const double spd = script::Get(self, var::spd) * f, dir = script::Get(self, var::dir);
    return {LengthX(self, other, spd, dir), LengthY(self, other, spd, dir)};
}

// The wall it would meet: it bounces off the wall cell's middle, or bursts
// when explosive. False when it burst.
bool Walls(CInstance* self, CInstance* other, Move& move, double f) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    if (!Meets(self, other, x + move.hx, y + move.hy, kLevelObject)) return true;
    const double wall = BuiltinReal(self, other, builtin::instance_place, x + move.hx, y + move.hy, kLevelObject);
    Set(self, var::hit_first_wall, 1);
    if (!Eq(Get(self, var::can_explode), 0)) {
        Burst(self, other);
        return false;
    }
    Scatter(self, other);
    const double wx = GetOf(int32_t(wall), var::x), wy = GetOf(int32_t(wall), var::y);
    Set(self, var::dir,
        Direction(self, other, wx + kWallCentre, wy + kWallCentre, x, y) + IrandomRange(self, other, -20, 20));
    Bounced(self, other);
    move = Ahead(self, other, f);
    return true;
}

// Once it has met a wall, the boss's body turns it too while the boss can
// be hit or lies dying; it never hurts the boss.
void Boss(CInstance* self, CInstance* other, Move& move, double f) {
    using namespace script;
    if (!Eq(Get(self, var::hit_first_wall), 1)) return;
    const double x = Get(self, var::x), y = Get(self, var::y);
    if (!Meets(self, other, x + move.hx, y + move.hy, kBoss)) return;
    const double boss = BuiltinReal(self, other, builtin::instance_place, x + move.hx, y + move.hy, kBoss);
    if (!effect_common::Live(self, other, boss)) return;
    const int32_t b = int32_t(boss);
    if (!Eq(GetOf(b, var::can_take_damage), 1) && !Eq(GetOf(b, var::sprite_index), kBossDeathSprite)) return;
    Scatter(self, other);
    Set(self, var::dir,
        Direction(self, other, GetOf(b, var::x), GetOf(b, var::y), x, y) + IrandomRange(self, other, -20, 20));
    Bounced(self, other);
    move = Ahead(self, other, f);
}

}  // namespace
}  // namespace dungeon_boss_projectile

ScriptValue* tsl_Script_DungeonBossProjectileCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss_projectile;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame, 1);
    frame.Line(3);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, builtin::choose, game::sprite::s_dungeon_boss_projectile_2,
                    game::sprite::s_dungeon_boss_projectile_3, game::sprite::s_dungeon_boss_projectile_4));
    Set(self, var::dir, 0);
    Set(self, var::spd, 1.4);
    Set(self, var::rot, Spin(self, other));
    Set(self, var::image_angle, effect_common::Irandom(self, other, 359));
    frame.Line(4);
    Set(self, var::hit_first_wall, 0);
    Set(self, var::can_explode, 0);
    Set(self, var::set_depth, 0);
    Set(self, var::owner, kNoone);
    frame.Line(5);
    Set(self, var::shadow,
        effect_common::Create(self, other, Get(self, var::x), Get(self, var::y) + 6, 0, kLumpShadow));
    frame.Line(6);
    TakeBossName(self, other);
    return result;
}

ScriptValue* tsl_Script_DungeonBossProjectile(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss_projectile;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double f = Dtr();
    if (HeldByPause(self, other, frame, 2, 2)) return result;
    frame.Line(3);
    // In front of the boss's mouth until it is well away, then by its height.
    if (Eq(Get(self, var::set_depth), 0)) {
        if (!effect_common::Exists(self, other, kBoss) ||
            Gt(BuiltinReal(self, other, builtin::point_distance, Get(self, var::x), Get(self, var::y),
                           GetOf(kBoss, var::x), GetOf(kBoss, var::y)),
               kNearBoss))
            Set(self, var::set_depth, 1);
    } else {
        Set(self, var::depth, -Get(self, var::y) - 10);
    }
    frame.Line(4);
    Move move = Ahead(self, other, f);
    frame.Line(5);
    bool hit = HitPlayers(self, other);
    frame.Line(6);
    hit = HitEnemies(self, other) || hit;
    frame.Line(7);
    if (hit)
        settings::PlayNewSound(
            self, other, {.sound = game::sound::snd_dungeon_boss_projectile, .priority = kSoundPriority, .pitch = -1});
    frame.Line(8);
    if (!Walls(self, other, move, f)) return result;
    frame.Line(9);
    dungeon_boss_projectile::Boss(self, other, move, f);
    frame.Line(10);
    Set(self, var::x, Get(self, var::x) + move.hx);
    Set(self, var::y, Get(self, var::y) + move.hy);
    Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::rot) * f);
    frame.Line(11);
    const double shadow = Get(self, var::shadow);
    if (effect_common::Live(self, other, shadow)) {
        SetOf(int32_t(shadow), var::x, Get(self, var::x));
        SetOf(int32_t(shadow), var::y, Get(self, var::y) + 6);
    }
    return result;
}

ScriptValue* tsl_Script_DungeonBossProjectileAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    dungeon_boss_projectile::Burst(self, other);
    return result;
}
