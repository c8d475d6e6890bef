// The penguin behind the ice counter: it idles, now and then plays one of
// its looks, and while it cracks the ice it tells the buyer the moment the
// ice breaks. Its fan beside it only turns.
#include "game/GameMediaRefs.h"
#include "game/common/EffectCommon.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/shop/ShopKeeper.h"

namespace shop_penguin {

namespace var = game::var;

// 0 idle, 1-3 the looks, 4 cracking the ice.
constexpr double kAnims[5] = {608, 609, 610, 611, 607};
constexpr double kAnimSpeeds[5] = {0.04, 0.15, 0.1, 0.15, 0.2};
constexpr int32_t kCracking = 4;
constexpr double kCrackFrame = 7;
constexpr shop_keeper::Keeper kKeeper{.waitMost = 5, .lookSound = game::sound::snd_45, .idleLine = 3};

}  // namespace shop_penguin

ScriptValue* tsl_Script_ShopPenguinCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    using namespace shop_penguin;
    result->SetReal(0.0);
    Frame frame(__func__);
    shop_keeper::Begin(self, other, frame);
    Set(self, var::depth, -Get(self, var::y) - 10);
    shop_keeper::StartLooks(self, other, frame, kKeeper, kAnims, kAnimSpeeds);
    Set(self, var::shop_ice_crack, 0);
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
    shop_keeper::ChangeDue(self, frame);
    return result;
}

ScriptValue* tsl_Script_ShopPenguinEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace shop_penguin;
    result->SetReal(0.0);
    script::Frame frame(__func__);
    // The idle loop may be picked again.
    shop_keeper::AnimationEnd(self, other, frame, kKeeper,
                              [&] { return int32_t(effect_common::Irandom(self, other, 3) + 0.5); });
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
