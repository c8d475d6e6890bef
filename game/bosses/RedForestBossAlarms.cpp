// The red forest boss's alarms: the rumble before it rises and the rise
// itself, the gate before each attack, the end of the crystals' spin, and
// the defeat, which breaks the boss into shards, end parts, ashes and
// smoke, clears its crystals and rocks and rewards the players.
#include <cmath>
#include <cstdint>

#include "game/SettingsCalls.h"
#include "game/bosses/BossRewards.h"
#include "game/bosses/RedForestBossCommon.h"
#include "game/common/Achievement.h"

namespace red_forest_boss_alarms {
namespace {

using namespace red_forest_boss;
using effect_common::IrandomRange;
using effect_common::RandomRange;

constexpr double kRumbleSound = game::sound::snd_redforest_boss_alarms_rumble,
                 kDefeatSound = game::sound::snd_redforest_boss_alarms_defeat;
constexpr int32_t kKillColumn = 2;  // the red forest boss in the boss log

// Every instance of the object goes, when there is any.
void Clear(CInstance* self, CInstance* other, int32_t object) {
    if (!effect_common::Exists(self, other, object)) return;
    CInstance* in = self;
    CInstance* by = other;
    script::With(in, by, object, [&] { effect_common::Destroy(in, by); });
}

// What the boss leaves where it stood: shards, end parts, its ashes and
// their shadow, and smoke.
void Remains(CInstance* self, CInstance* other, const boss_rewards::Boss& boss, double depth) {
    using namespace script;
    const int32_t shards = int32_t(IrandomRange(self, other, 20, 30));
    for (int32_t k = 0; k < shards; ++k) effect_common::Create(self, other, boss.x, boss.y + 5, depth, kCrystalPart);
    const int32_t parts = int32_t(IrandomRange(self, other, 15, 20));
    for (int32_t k = 0; k < parts; ++k) {
        const double px = boss.x + IrandomRange(self, other, -20, 20);
        const double py = boss.y + IrandomRange(self, other, -20, 20);
        effect_common::Create(self, other, px, py, depth, kEndPart);
    }
    effect_common::Create(self, other, boss.x, boss.y, depth + 12, kAshes);
    effect_common::Create(self, other, boss.x, boss.y, 0, kAshesShadow);
    SmokeRing(self, other, IrandomRange(self, other, 10, 12), -18, [&](CInstance* s) {
        Set(s, var::smoke_spd, RandomRange(self, other, 0.5, 2));
        Set(s, var::smoke_s_spd, RandomRange(self, other, 0.01, 0.02));
    });
}

}  // namespace
}  // namespace red_forest_boss_alarms

ScriptValue* tsl_Script_RedForestBossAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    using namespace red_forest_boss_alarms;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    NewSound(self, other, kRumbleSound);
    frame.Line(2);
    Set(self, var::delta_alarm, Round(self, other, QfSpeed() * 1.4), 4);
    return result;
}

ScriptValue* tsl_Script_RedForestBossAlarm1(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    using namespace red_forest_boss_alarms;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (Eq(GetGlobal(var::free_enemies), 1) && Eq(GetGlobal(var::levelend), 0))
        Set(self, var::state, kAttackState);
    else
        Set(self, var::delta_alarm, Round(self, other, QfSpeed() * 0.5), 1);
    return result;
}

ScriptValue* tsl_Script_RedForestBossAlarm2(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, game::var::attack_cycle, 3);
    return result;
}

ScriptValue* tsl_Script_RedForestBossAlarm3(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    using namespace red_forest_boss_alarms;
    Frame frame(__func__);
    result->SetReal(0.0);
    // The boss goes part-way through; what the rest reads is taken first.
    const boss_rewards::Boss boss = boss_rewards::Take(self);
    const double depth = Get(self, var::depth);
    frame.Line(1);
    Remains(self, other, boss, depth);
    frame.Line(6);
    for (int32_t object : {kCrystal, kProjectile, kStuck}) Clear(self, other, object);
    frame.Line(7);
    const double shadow = Get(self, var::shadow);
    if (effect_common::Live(self, other, shadow)) {
        CInstance* in = self;
        CInstance* by = other;
        With(in, by, int32_t(shadow), [&] { effect_common::Destroy(in, by); });
    }
    effect_common::Destroy(self, other);
    frame.Line(8);
    SetGlobal(var::music_fade_out, 1);
    Shake(7, 0.2);
    frame.Line(9);
    Value r;
    settings::PlaySound(self, other, r, {.sound = kDefeatSound, .priority = 15, .loop = 0, .pitch = -1});
    frame.Line(10);
    boss_rewards::RewardPlayers(self, other, boss);
    frame.Line(14);
    boss_rewards::RecordKill(self, other, boss, kKillColumn);
    frame.Line(16);
    achievement::SetGuarded(self, other, "ach_scrag_in_the_pile");
    return result;
}

ScriptValue* tsl_Script_RedForestBossAlarm4(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, game::var::can_appear, 1);
    Set(self, game::var::delta_image_speed, 0.1);
    return result;
}
