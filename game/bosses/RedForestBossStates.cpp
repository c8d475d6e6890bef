// The red forest boss's quiet states: the rise out of the ground (music,
// shards and smoke once it shows), the wait between attacks, and the death,
// during which the stuck rocks break one by one.
#include <cstdint>

#include "game/bosses/RedForestBossCommon.h"

// Drives the boss while it is not attacking. The appear state waits for the rise animation and
// then fires its burst once, guarded by boss_music_playing; the idle state does nothing; the die
// state shakes on each call and now and then destroys a random stuck rock, whose own Destroy event
// makes the debris and sound.
ScriptValue* tsl_Script_RedForestBossAppearState(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    using namespace red_forest_boss;
    using effect_common::IrandomRange;
    using effect_common::RandomRange;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (!Ge(Get(self, var::image_index), 1) || !Eq(Get(self, var::boss_music_playing), 0)) return result;
    frame.Line(2);
    // Set before the burst, so that later calls return at the check above instead of throwing
    // shards again.
    Set(self, var::boss_music_playing, 1);
    SetGlobal(var::change_music, 1);
    frame.Line(3);
    const double x = Get(self, var::x), y = Get(self, var::y), depth = Get(self, var::depth);
    const int32_t shards = int32_t(IrandomRange(self, other, 13, 17));
    for (int32_t k = 0; k < shards; ++k) effect_common::Create(self, other, x, y + 5, depth, kCrystalPart);
    frame.Line(4);
    SmokeRing(self, other, IrandomRange(self, other, 10, 12), -18, [&](CInstance* s) {
        Set(s, var::smoke_spd, RandomRange(self, other, 0.5, 2));
        // 3 less than the boss's depth, which draws the smoke in front of it.
        Set(s, var::depth, depth - 3);
        // Up to 90 degrees to either side of straight away, so a puff may drift sideways but not
        // back towards the boss.
        Set(s, var::smoke_dir, AwayFromBoss(self, other, s) + IrandomRange(self, other, -90, 90));
        Set(s, var::smoke_s_spd, RandomRange(self, other, 0.01, 0.02));
    });
    frame.Line(5);
    Shake(4, 0.1);
    return result;
}

ScriptValue* tsl_Script_RedForestBossIdleState(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    return result;
}

ScriptValue* tsl_Script_RedForestBossDieState(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    using namespace red_forest_boss;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Shake(1, 0.2);
    frame.Line(2);
    // Irandom includes its upper end, so 0 to 99 are 100 values and 10 of them pass: a chance of
    // one in ten per call. With no rock left nothing is drawn at all.
    if (!effect_common::Exists(self, other, kStuck) || !Lt(effect_common::Irandom(self, other, 99), 10)) return result;
    const double n = effect_common::Count(self, other, kStuck);
    // With 3 rocks this gives 0 to 2, the valid indices for instance_find.
    const double k = effect_common::Irandom(self, other, n - 1);
    const double id = BuiltinReal(self, other, builtin::instance_find, kStuck, k);
    if (!effect_common::Live(self, other, id)) return result;
    // With points the variables it is given at the rock while the body runs; using copies leaves
    // self and other alone.
    CInstance* in = self;
    CInstance* by = other;
    With(in, by, int32_t(id), [&] { effect_common::Destroy(in, by); });
    return result;
}
