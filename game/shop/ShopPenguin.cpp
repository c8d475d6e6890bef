// The penguin behind the ice counter: it idles, now and then plays one of
// its looks, and while it cracks the ice it tells the buyer the moment the
// ice breaks. Its fan beside it only turns.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"

namespace shop_penguin {

namespace var = game::var;
namespace builtin = game::builtin;

// 0 idle, 1-3 the looks, 4 cracking the ice.
constexpr double kAnims[5] = {game::sprite::s_shop_penguin_anims_1, game::sprite::s_shop_penguin_anims_2,
                              game::sprite::s_shop_penguin_anims_3, game::sprite::s_shop_penguin_anims_4,
                              game::sprite::s_shop_penguin_anims_5};
constexpr double kAnimSpeeds[5] = {0.04, 0.15, 0.1, 0.15, 0.2};
constexpr int32_t kCracking = 4;
constexpr double kCrackFrame = 7;
constexpr double kLookSound = game::sound::snd_move_shop_revive_hum, kSoundPriority = 14;

// The idle wait before the next look: 3 to 5 seconds.
inline void RestartWait(CInstance* self, CInstance* other) {
    using namespace script;
    const double wait = Seconds(effect_common::RandomRange(self, other, 3, 5));
    Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, wait), 0);
}

}  // namespace shop_penguin

ScriptValue* tsl_Script_ShopPenguinCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    using namespace shop_penguin;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    event_rows::Inherited(self, other);
    Set(self, var::delta_alarms, 1);
    Set(self, var::pause_started, 0);
    Set(self, var::depth, -Get(self, var::y) - 10);
    frame.Line(2);
    for (int32_t k = 0; k < 5; ++k) {
        Set(self, var::anim, kAnims[k], k);
        Set(self, var::anim_speed, kAnimSpeeds[k], k);
    }
    frame.Line(3);
    Set(self, var::shop_ice_crack, 0);
    Set(self, var::sprite_index, kAnims[0]);
    Set(self, var::delta_image_speed, kAnimSpeeds[0]);
    RestartWait(self, other);
    Set(self, var::change_anim, 0);
    return result;
}

ScriptValue* tsl_Script_ShopPenguin(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace shop_penguin;
    result->SetReal(0.0);
    Frame frame(__func__);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // The ice breaks once the crack has passed its frame 7; it stays broken.
    if (Eq(Get(self, var::sprite_index), Get(self, var::anim, kCracking)) &&
        Gt(Get(self, var::image_index), kCrackFrame) && Ne(Get(self, var::shop_ice_crack), 1))
        Set(self, var::shop_ice_crack, 1);
    return result;
}

ScriptValue* tsl_Script_ShopPenguinAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    script::Frame frame(__func__);
    frame.Line(1);
    // The change waits for the end of what is playing.
    script::Set(self, game::var::change_anim, 1);
    return result;
}

ScriptValue* tsl_Script_ShopPenguinEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace shop_penguin;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    if (Eq(Get(self, var::change_anim), 1)) {
        frame.Line(2);
        Set(self, var::change_anim, 0);
        // The idle loop may be picked again.
        const int32_t r = int32_t(effect_common::Irandom(self, other, 3) + 0.5);
        Set(self, var::sprite_index, Get(self, var::anim, r));
        Set(self, var::delta_image_speed, Get(self, var::anim_speed, r));
        RestartWait(self, other);
        if (r == 3) {
            Value played;
            settings::PlaySound(self, other, played,
                                {.sound = kLookSound, .priority = kSoundPriority, .loop = 0, .pitch = -1});
        }
        return result;
    }
    frame.Line(3);
    if (Ne(Get(self, var::sprite_index), Get(self, var::anim, 0))) {
        Set(self, var::sprite_index, Get(self, var::anim, 0));
        Set(self, var::delta_image_speed, Get(self, var::anim_speed, 0));
    }
    return result;
}

ScriptValue* tsl_Script_ShopFanCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    event_rows::Inherited(self, other);
    Set(self, game::var::pause_started, 0);
    Set(self, game::var::delta_image_speed, 0.25);
    return result;
}
