// Two heroes' kills do more: the penguin may bring the dead enemy back as a
// copy knocked along the blow, and an enemy carrying the seagull's bomb
// explodes when the seagull kills it.
#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/RunCalls.h"
#include "game/SettingsCalls.h"
#include "game/enemies/EnemyDieParts.h"

namespace enemies_copy_and_bomb {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kDuplicate = game::object::o_duplicate_enemy;
constexpr int32_t kDuplicatePart = game::object::o_duplicate_enemy_part;
constexpr int32_t kDuplicateGlow = game::object::o_duplicate_enemy_glow;
constexpr int32_t kExplosionBig = game::object::o_explosion_big;
constexpr int32_t kExplosionFire = game::object::o_explosion_fire;
constexpr int32_t kExplosionRing = game::object::o_explosion_ring;
constexpr int32_t kExplosionMark = game::object::o_explosion_mark;

// The seeded roll is drawn only when the level could take a copy at all.
bool CopyDue(CInstance* self, CInstance* other) {
    using namespace script;
    const double limit = Eq(GetGlobal(var::level_location), 1) ? 7 : 20;
    const double start = GetGlobal(var::enemies_count_level_start);
    const double range =
        (Eq(GetGlobal(var::loop_number), 1) ? BuiltinReal(self, other, builtin::max, 5, start)
                                             : BuiltinReal(self, other, builtin::max, 5,
                                                           BuiltinReal(self, other, builtin::round, start * 0.7))) *
        10;
    if (!Eq(Get(self, var::first_gen), 1) || !Eq(GetGlobal(var::level_with_penguin), 1) ||
        !Eq(GetGlobal(var::all_doors_open), 0) || !Eq(GetGlobal(var::player_enter_next_level), 0))
        return false;
    if (!Lt(run::irand(self, other, {.n = range}), limit)) return false;
    return Eq(Get(self, var::killed_by), GetGlobal(var::penguin_id));
}

void MakeCopy(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    const double x = Get(self, var::x), y = Get(self, var::y), depth = Get(self, var::depth);
    SetOf(enemies_die::kLevelGeneratorObject, var::enemy_type, Get(self, var::enemy_type));
    const double copy = BuiltinReal(self, other, builtin::instance_create_depth, x, y, 0, enemies_die::kEnemyObject);
    SetOf(int32_t(copy), var::first_gen, 0);
    combat::HitEnemy(self, other, r,
                     {.enemy = copy, .damage = 0, .knock = 3, .fade = 0.1, .direction = Get(self, var::knockoff_dir),
                      .alarm_on = 1, .attacker = -1});
    SetGlobal(var::enemies_count, GetGlobal(var::enemies_count) + 1);
    const double look = BuiltinReal(self, other, builtin::instance_create_depth, x, y, depth - 3, kDuplicate);
    SetOf(int32_t(look), var::delta_image_speed, 0.3);
    const double parts = BuiltinReal(self, other, builtin::irandom_range, 8, 12);
    for (double i = 0; Lt(i, parts); ++i)
        Builtin(self, other, r, builtin::instance_create_depth, x, y, depth - 3, kDuplicatePart);
    Builtin(self, other, r, builtin::instance_create_depth, x, y, -14000, kDuplicateGlow);
    settings::PlayNewSound(self, other, r,
                           {.sound = game::sound::snd_enemy_copy_and_bomb_make, .priority = 13, .pitch = -1});
}

void Bomb(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double puffs = BuiltinReal(self, other, builtin::irandom_range, 5, 7);
    for (double i = 0; Lt(i, puffs); ++i) enemies_die::SmokePuff(self, other, x, y, 0.3, 0.6);
    Builtin(self, other, r, builtin::instance_create_depth, x, y, -y - 4, kExplosionBig);
    double fires = 0;
    if (Le(BuiltinReal(self, other, builtin::instance_number, kExplosionFire), 9))
        fires = BuiltinReal(self, other, builtin::irandom_range, 1, 2);
    for (double i = 0; Lt(i, fires); ++i) Builtin(self, other, r, builtin::instance_create_depth, x, y, 0, kExplosionFire);
    const int32_t ring = int32_t(BuiltinReal(self, other, builtin::instance_create_depth, x, y, 0, kExplosionRing));
    SetOf(ring, var::circle_size_start, 40);
    SetOf(ring, var::attacker_id, double(self->id));
    SetOf(ring, var::no_attacker, 0);
    Builtin(self, other, r, builtin::instance_create_depth, x, y, 3, kExplosionMark);
    SetGlobal(var::ss_amp, 4);
    SetGlobal(var::ss_f, 0.2);
    settings::PlaySound(
        self, other, r,
        {.sound = BuiltinReal(self, other, builtin::choose, game::sound::snd_enemy_copy_and_bomb_1,
                              game::sound::snd_enemy_copy_and_bomb_2, game::sound::snd_enemy_copy_and_bomb_3),
         .priority = 12,
         .loop = 0,
         .pitch = -1});
}

}  // namespace enemies_copy_and_bomb

namespace enemies_die {

void CopyAndBomb(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace enemies_copy_and_bomb;
    if (Eq(GetGlobal(var::tutorial), 0) && CopyDue(self, other)) MakeCopy(self, other);
    if (Eq(Get(self, var::seagull_bomb), 1) && Eq(Get(self, var::killed_by), GetGlobal(var::seagull_id)))
        Bomb(self, other);
}

}  // namespace enemies_die
