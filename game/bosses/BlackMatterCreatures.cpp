// The black-matter creatures that rise from the puddles: once risen each
// becomes an enemy of its own kind where it stood, running away at first.
#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"

namespace black_matter {

namespace var = game::var;

constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
// How long the new enemy runs before it turns to fight.
constexpr double kRunawaySeconds = 0.8;

// The enemy takes its kind from the generator as it is made; its facing is
// its own, not the creature's. Without a level generator no enemy can be
// made (its Create would stop the game on the missing kind): the creature
// only goes.
inline void Become(CInstance* self, CInstance* other, script::Frame& frame, double kind) {
    using namespace script;
    frame.Line(1);
    if (!effect_common::Exists(self, other, kLevelGenerator)) {
        frame.Line(5);
        effect_common::Destroy(self, other);
        return;
    }
    SetOf(kLevelGenerator, var::enemy_type, kind);
    frame.Line(2);
    const int32_t enemy =
        effect_common::Create(self, other, Get(self, var::x), Get(self, var::y), 0, effect_common::kEnemy);
    frame.Line(3);
    SetGlobal(var::enemies_count, GetGlobal(var::enemies_count) + 1);
    frame.Line(4);
    if (CInstance* e = enemy >= 100000 ? InstanceHash::Find(enemy) : nullptr) {
        Set(e, var::state, game::row::EnemyRunawayState);
        Set(e, var::delta_image_speed, Get(e, var::enemy_img_walk_spd));
        Set(e, var::sprite_index, Get(e, var::walk));
        Set(e, var::image_index, 0);
        Set(e, var::delta_alarm, Seconds(kRunawaySeconds), 5);
        Set(e, var::runaway, 1);
    }
    frame.Line(5);
    effect_common::Destroy(self, other);
}

}  // namespace black_matter

ScriptValue* tsl_Script_BlackMatterFakePenguinEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    black_matter::Become(self, other, frame, 2);
    return result;
}

ScriptValue* tsl_Script_BlackMatterTurnipEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    black_matter::Become(self, other, frame, 3);
    return result;
}
