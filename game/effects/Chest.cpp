// A gun chest left by a burst box: it plays its idle animation, rests on its
// first frame for 20 to 100 units, and plays again until a player opens it;
// the opener frees its cell, the chest takes its shadow along.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EventRows.h"

namespace gun_chest {

constexpr int32_t kChestShadow = game::object::o_chest_shadow;
constexpr int32_t kMainController = game::object::o_MainController;
constexpr int32_t kGameState = game::row::GameState;
constexpr double kIdleSpeed = 0.4;
constexpr double kPop = game::sound::snd_chest_pop, kSoundPriority = 11;

}  // namespace gun_chest

ScriptValue* tsl_Script_ChestCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace effect_common;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    event_rows::Inherited(self, other);
    Set(self, var::delta_alarms, 1);
    Set(self, var::pause_started, 0);
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::depth, -y - 2);
    Set(self, var::delta_image_speed, gun_chest::kIdleSpeed);
    Set(self, var::chest_tile, 0);
    frame.Line(2);
    Set(self, var::shadow, Create(self, other, x, y, 0, gun_chest::kChestShadow));
    return result;
}

ScriptValue* tsl_Script_ChestEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace effect_common;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::delta_alarm, IrandomRange(self, other, 20, 100), 0);
    Set(self, var::delta_image_speed, 0);
    Set(self, var::image_index, 0);
    return result;
}

ScriptValue* tsl_Script_ChestAlarm(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, game::var::delta_image_speed, gun_chest::kIdleSpeed);
    return result;
}

ScriptValue* tsl_Script_ChestDestroy(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace effect_common;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    // Only a chest opened in play pops; one swept with the level goes quietly.
    if (Exists(self, other, gun_chest::kMainController) &&
        Eq(GetOf(gun_chest::kMainController, var::state), gun_chest::kGameState))
        settings::PlaySound(self, other, r,
                            {.sound = gun_chest::kPop, .priority = gun_chest::kSoundPriority, .loop = 0, .pitch = -1});
    frame.Line(2);
    // Only an instance: a shadow never made must not take every instance its
    // 0 would name.
    const double shadow = Get(self, var::shadow);
    if (shadow >= 100000 && Exists(self, other, shadow))
        Builtin(self, other, r, game::builtin::instance_destroy, shadow);
    return result;
}
