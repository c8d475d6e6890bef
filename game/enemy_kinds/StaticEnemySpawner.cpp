// The spawner at rest: each time alarm 0 allows, it releases one walking
// enemy with a splash, pushed out in a random direction, and waits longer
// before the next one, up to eight seconds.
#include "game/enemy_kinds/StaticEnemyStates.h"

namespace static_enemy_spawner {

constexpr double kLongestWait = 8;  // seconds
constexpr double kWaitGrowth = 0.5;
constexpr double kRareKind = 7;  // one release in three
constexpr double kCommonKind = 0;
constexpr double kPush = 2.5, kPushFade = 0.1;
constexpr double kSoundPriority = 13;

}  // namespace static_enemy_spawner

namespace static_enemy_states {

void IdleSpawner(const Step& s) {
    using namespace script;
    using namespace static_enemy_spawner;
    namespace var = game::var;
    namespace builtin = game::builtin;
    CInstance* self = s.self;
    if (!Eq(Get(self, var::can_attack), 1)) return;
    Set(self, var::can_attack, 0);
    // The wait just set is the one before it grows.
    const double spawnTime = Get(self, var::spawn_time);
    Set(self, var::delta_alarm, QfSpeed() * spawnTime * Call(s, builtin::random_range, 0.8, 1.2), 0);
    if (Lt(spawnTime, kLongestWait)) Set(self, var::spawn_time, spawnTime + kWaitGrowth);
    Animate(self, Get(self, var::attack), Get(self, var::enemy_img_attack_spd));
    const double kind = Eq(Call(s, builtin::irandom, 2), 2) ? kRareKind : kCommonKind;
    // The walking enemy's creation reads its kind from the level generator.
    SetOf(kLevelGenerator, var::enemy_type, kind);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double ex = x + Call(s, builtin::irandom_range, -3, 3);
    const double ey = y + Call(s, builtin::irandom_range, -3, 3);
    const auto walker = static_cast<int32_t>(Call(s, builtin::instance_create_depth, ex, ey, 0, kEnemy));
    SetOf(walker, var::knockoff_dir, Call(s, builtin::irandom_range, 0, 359));
    SetOf(walker, var::knockoff, kPush);
    SetOf(walker, var::knockoff_fade, kPushFade);
    SetGlobal(var::enemies_count, GetGlobal(var::enemies_count) + 1);
    const double depth = Get(self, var::depth);
    struct Splash {
        double dx, dy, ddepth, angleLow, angleHigh;
    };
    // One below, and one to each side tilted outward; the one below keeps its angle.
    constexpr Splash kSplashes[3] = {{3, 5, -1, -1, -1}, {9, -8, 1, 115, 125}, {-9, -8, 1, 235, 245}};
    for (const Splash& sp : kSplashes) {
        const auto splash = static_cast<int32_t>(
            Call(s, builtin::instance_create_depth, x + sp.dx, y + sp.dy, depth + sp.ddepth, kLumpSplash));
        SetOf(splash, var::delta_image_speed, Call(s, builtin::random_range, 0.17, 0.23));
        if (sp.angleLow >= 0)
            SetOf(splash, var::image_angle, Call(s, builtin::irandom_range, sp.angleLow, sp.angleHigh));
    }
    PlayNew(s, Call(s, builtin::choose, kSpawnerSounds[0], kSpawnerSounds[1]), kSoundPriority);
}

}  // namespace static_enemy_states
