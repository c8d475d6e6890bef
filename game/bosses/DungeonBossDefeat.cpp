// The dungeon boss's last alarm: it bursts into its body, a splash, chunks,
// drops, named parts and smoke, the players are rewarded, the loot drops,
// the kill is counted and the boss goes.
#include "game/SettingsCalls.h"
#include "game/bosses/BossRewards.h"
#include "game/bosses/DungeonBossCommon.h"
#include "game/common/Achievement.h"

namespace dungeon_boss {
namespace {

// Plays out the boss's death in one call. What is needed of the boss is taken at the start, the
// remains are created around that position, then the players are rewarded and the kill and the
// achievement recorded. The boss itself is destroyed last, because the steps before it still pass
// self along.
constexpr int32_t kKillColumn = 4;  // the dungeon boss in the boss log

}  // namespace
}  // namespace dungeon_boss

ScriptValue* tsl_Script_DungeonBossAlarm6(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss;
    using effect_common::Create;
    using effect_common::IrandomRange;
    result->SetReal(0);
    Frame frame(__func__);
    // Taken before anything is made, so the remains and the rewards work from one and the same
    // record.
    const boss_rewards::Boss boss = boss_rewards::Take(self);
    const double depth = Get(self, var::depth);
    frame.Line(1);
    SetGlobal(var::music_fade_out, 1);
    frame.Line(2);
    Create(self, other, boss.x, boss.y, -2, kDead);
    frame.Line(3);
    SetOf(Create(self, other, boss.x, boss.y, depth, kSplash), var::delta_image_speed, 0.25);
    frame.Line(4);
    // The count is drawn once, in the loop's initializer; in the condition it would be drawn anew
    // on each pass.
    for (int32_t k = 0, n = int32_t(IrandomRange(self, other, 12, 18)); k < n; ++k)
        Create(self, other, boss.x, boss.y, -999, kExplosionPart);
    frame.Line(5);
    for (int32_t k = 0, n = int32_t(IrandomRange(self, other, 10, 14)); k < n; ++k) {
        // Separate statements fix the order of the two draws, which as arguments of one call C++
        // would leave open.
        const double dx = IrandomRange(self, other, -20, 20);
        const double dy = IrandomRange(self, other, -20, 20);
        Create(self, other, boss.x + dx, boss.y + dy, -999, kDrop);
    }
    frame.Line(6);
    for (int32_t k = 0, n = int32_t(IrandomRange(self, other, 8, 12)); k < n; ++k) {
        const double dx = IrandomRange(self, other, -20, 20);
        const double dy = IrandomRange(self, other, -20, 20);
        Create(self, other, boss.x + dx, boss.y + dy, depth, kPart);
    }
    frame.Line(7);
    Shake(7, 0.2);
    frame.Line(8);
    for (int32_t k = 0, n = int32_t(IrandomRange(self, other, 15, 20)); k < n; ++k) {
        const double sx = boss.x + IrandomRange(self, other, -15, 15);
        const double sy = boss.y + IrandomRange(self, other, -15, 15);
        const int32_t smoke = Create(self, other, sx, sy, -999, kSmoke);
        SetOf(smoke, var::smoke_spd, effect_common::RandomRange(self, other, 0.5, 2));
        // Outward from the boss, from where the puff came to be.
        const bool live = effect_common::Live(self, other, smoke);
        // A puff still alive is read back, since its Create may have moved it; one already gone
        // falls back to where it was put. From a boss at 100, 100 a puff at 115, 100 heads for 0,
        // to the right.
        SetOf(smoke, var::smoke_dir,
              BuiltinReal(self, other, builtin::point_direction, boss.x, boss.y, live ? GetOf(smoke, var::x) : sx,
                          live ? GetOf(smoke, var::y) : sy));
    }
    frame.Line(9);
    boss_rewards::RewardPlayers(self, other, boss);
    frame.Line(12);
    Value r;
    settings::PlaySound(self, other, r, {.sound = kBurst, .priority = 15, .loop = 0, .pitch = -1});
    frame.Line(13);
    boss_rewards::RecordKill(self, other, boss, kKillColumn);
    frame.Line(15);
    achievement::SetGuarded(self, other, "ach_enormous_maggot");
    frame.Line(16);
    effect_common::Destroy(self, other);
    return result;
}
