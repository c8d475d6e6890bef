// The eagle at the gun counter and the numbered tiles in front of its three
// stands: a tile lights while a player stands on it; the eagle idles, plays
// its looks (never the same one twice running) and keeps the frame counter
// the price tags' steal icon runs on.
#include "game/GameMediaRefs.h"
#include "game/common/EffectCommon.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/common/LevelGenerator.h"
#include "game/shop/ShopKeeper.h"

namespace shop_eagle {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kTileSprites[3] = {667, 668, 669};
// 0 idle, 1-3 the looks, 4 a gun sold, 5 every stand emptied at once.
constexpr double kAnims[6] = {632, 633, 634, 635, 636, 637};
constexpr double kAnimSpeeds[6] = {0.13, 0.13, 0.2, 0.2, 0.25, 0.2};
constexpr double kStealFrames = 48, kStealSpeed = 0.2;
constexpr shop_keeper::Keeper kKeeper{.waitMost = 6, .lookSound = game::sound::snd_46, .idleLine = 4};

}  // namespace shop_eagle

ScriptValue* tsl_Script_ShopEagleTileCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    using namespace shop_eagle;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    event_rows::Inherited(self, other);
    frame.Line(2);
    // A tile made outside the shop's building has no number.
    const double number = level_generator::NumberOr(self, other, var::eagle_tile_number, -1);
    Set(self, var::tile_number, number);
    // Any other number keeps the object's own picture.
    for (int32_t k = 0; k < 3; ++k)
        if (Eq(number, k)) Set(self, var::sprite_index, kTileSprites[k]);
    frame.Line(3);
    Set(self, var::delta_image_speed, 0);
    Set(self, var::image_index, 0);
    for (int32_t p = 0; p < 4; ++p) Set(self, var::selected, 0, p);
    return result;
}

ScriptValue* tsl_Script_ShopEagleTile(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    // Lit while anyone stands on it.
    bool lit = false;
    for (int32_t p = 0; p < 4; ++p) lit = lit || Eq(Get(self, game::var::selected, p), 1);
    Set(self, game::var::image_index, lit ? 1 : 0);
    return result;
}

ScriptValue* tsl_Script_ShopEagleCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace shop_eagle;
    result->SetReal(0.0);
    Frame frame(__func__);
    shop_keeper::Begin(self, other, frame);
    shop_keeper::StartLooks(self, other, frame, kKeeper, kAnims, kAnimSpeeds);
    Set(self, var::old_anim, 0);
    Set(self, var::steal_anim_frame, 0);
    return result;
}

ScriptValue* tsl_Script_ShopEagle(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace shop_eagle;
    result->SetReal(0.0);
    Frame frame(__func__);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double t = Get(self, var::steal_anim_frame) + kStealSpeed * Dtr();
    Set(self, var::steal_anim_frame, Lt(t, kStealFrames) ? t : 0);
    return result;
}

ScriptValue* tsl_Script_ShopEagleAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    script::Frame frame(__func__);
    shop_keeper::ChangeDue(self, frame);
    return result;
}

ScriptValue* tsl_Script_ShopEagleEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace shop_eagle;
    result->SetReal(0.0);
    Frame frame(__func__);
    shop_keeper::AnimationEnd(self, other, frame, kKeeper, [&] {
        // Never the idle loop, never the last look again. The three looks
        // are different sprites, so another one always comes up.
        const double old = Get(self, var::old_anim);
        int32_t r = 1;
        do {
            r = int32_t(effect_common::IrandomRange(self, other, 1, 3) + 0.5);
        } while (Eq(Get(self, var::anim, r), old));
        frame.Line(3);
        Set(self, var::old_anim, Get(self, var::anim, r));
        return r;
    });
    return result;
}
