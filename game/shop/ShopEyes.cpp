// The eyes that watch from the dark around the shop: each pair sits outside
// the lit middle, away from the others, looks as its height in the room
// says, now and then makes a face, and after vanishing appears elsewhere.
// Their places and faces come from the engine's draws: no seed holds them.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/ShopCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"

namespace shop_eyes {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kEyes = game::object::o_shop_eyes;
constexpr double kOffset = 32;  // the eyes stand this far right and down of their corner
constexpr double kMirrorBelowX = 240;
constexpr int32_t kIdle = 0, kVanish = 6, kAppear = 7, kSprites = 8;

// The sprites of each look, by element: idle, five faces, vanish, appear.
constexpr game::SpriteIndex kLooks[3][kSprites] = {
    {game::sprite::s_shop_eyes_1_idle, game::sprite::s_shop_eyes_1_face_1, game::sprite::s_shop_eyes_1_face_2,
     game::sprite::s_shop_eyes_1_face_3, game::sprite::s_shop_eyes_1_face_4, game::sprite::s_shop_eyes_1_face_5,
     game::sprite::s_shop_eyes_1_vanish, game::sprite::s_shop_eyes_1_appear},
    {game::sprite::s_shop_eyes_2_idle, game::sprite::s_shop_eyes_2_face_1, game::sprite::s_shop_eyes_2_face_2,
     game::sprite::s_shop_eyes_2_face_3, game::sprite::s_shop_eyes_2_face_4, game::sprite::s_shop_eyes_2_face_5,
     game::sprite::s_shop_eyes_2_vanish, game::sprite::s_shop_eyes_2_appear},
    {game::sprite::s_shop_eyes_3_idle, game::sprite::s_shop_eyes_3_face_1, game::sprite::s_shop_eyes_3_face_2,
     game::sprite::s_shop_eyes_3_face_3, game::sprite::s_shop_eyes_3_face_4, game::sprite::s_shop_eyes_3_face_5,
     game::sprite::s_shop_eyes_3_vanish, game::sprite::s_shop_eyes_3_appear},
};

// The lit middle of the room, where no corner may lie.
bool InTheLight(double x, double y) {
    using script::Ge;
    using script::Le;
    return Ge(x, 92) && Le(x, 389) && Ge(y, 36) && Le(y, 242);
}

// A new corner outside the light and more than 20 pixels from the nearest
// pair (which may be this one); then the place and the look it gives.
void Place(CInstance* self, CInstance* other) {
    using namespace script;
    double nx = 0, ny = 0;
    for (;;) {
        nx = effect_common::IrandomRange(self, other, 20, 450);
        ny = effect_common::IrandomRange(self, other, 20, 250);
        Set(self, var::new_x, nx);
        Set(self, var::new_y, ny);
        if (effect_common::Exists(self, other, kEyes) && Gt(effect_common::Count(self, other, kEyes), 1)) {
            const double n = BuiltinReal(self, other, builtin::instance_nearest, nx + kOffset, ny + kOffset, kEyes);
            Set(self, var::near_eyes_dist,
                BuiltinReal(self, other, builtin::point_distance, GetOf(int32_t(n), var::x), GetOf(int32_t(n), var::y),
                            nx + kOffset, ny + kOffset));
        }
        if (!InTheLight(nx, ny) && Gt(Get(self, var::near_eyes_dist), 20)) break;
    }
    Set(self, var::x, nx + kOffset);
    Set(self, var::y, ny + kOffset);
}

void TakeLook(CInstance* self) {
    using namespace script;
    const double ny = Get(self, var::new_y);
    Set(self, var::look, Le(ny, 85) ? 0 : Le(ny, 185) ? 1 : 2);
}

void Appear(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    shop::SwitchShopEyes(self, other, r, {.look = Get(self, var::look), .eyes = double(self->id)});
    Set(self, var::sprite_index, Get(self, var::eyes_emotion, kAppear));
}

}  // namespace shop_eyes

ScriptValue* tsl_Script_ShopEyesCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace shop_eyes;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    event_rows::Inherited(self, other);
    Set(self, var::delta_alarms, 1);
    Set(self, var::pause_started, 0);
    Set(self, var::look, 0);
    Set(self, var::delta_image_speed, 0.3);
    Set(self, var::old_emotion, 0);
    Set(self, var::near_eyes_dist, 1000);
    Set(self, var::new_x, 0);
    Set(self, var::new_y, 0);
    frame.Line(2);
    Place(self, other);
    // Made at x 0, the eyes face right unless they sit in the left half.
    if (Lt(Get(self, var::new_x), kMirrorBelowX)) Set(self, var::image_xscale, -1);
    TakeLook(self);
    frame.Line(3);
    Appear(self, other);
    frame.Line(5);
    const double wait = effect_common::RandomRange(self, other, 0.3, 5) * QfSpeed();
    Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, wait), 0);
    return result;
}

ScriptValue* tsl_Script_ShopEyesAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace shop_eyes;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Never the same face twice running; eyes whose faces are all the last
    // one (their sprites never set) keep what they show.
    const double old = Get(self, var::old_emotion);
    bool another = false;
    for (int32_t k = 1; k <= kVanish && !another; ++k) another = !Eq(Get(self, var::eyes_emotion, k), old);
    if (!another) return result;
    double face = old;
    while (Eq(face, old))
        face = Get(self, var::eyes_emotion, int32_t(effect_common::IrandomRange(self, other, 1, kVanish)));
    Set(self, var::sprite_index, face);
    frame.Line(2);
    Set(self, var::old_emotion, face);
    return result;
}

ScriptValue* tsl_Script_ShopEyesEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace shop_eyes;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double sprite = Get(self, var::sprite_index);
    if (Eq(sprite, Get(self, var::eyes_emotion, kIdle))) return result;
    frame.Line(2);
    if (Eq(sprite, Get(self, var::eyes_emotion, kVanish))) {
        Place(self, other);
        Set(self, var::image_xscale, Lt(Get(self, var::new_x), kMirrorBelowX) ? -1 : 1);
        TakeLook(self);
        Appear(self, other);
    } else {
        frame.Line(3);
        Set(self, var::sprite_index, Get(self, var::eyes_emotion, kIdle));
    }
    frame.Line(4);
    const double wait = effect_common::IrandomRange(self, other, 3, 7) * QfSpeed();
    Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, wait), 0);
    return result;
}

ScriptValue* tsl_Script_SwitchShopEyes(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                       ScriptValue** args) {
    const shop::SwitchShopEyesParams params(argc, args);
    using namespace script;
    using namespace shop_eyes;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (!params.look_value() || !params.eyes_value()) return result;
    const double look = params.look(), eyes = params.eyes();
    if (!effect_common::Live(self, other, eyes)) return result;
    frame.Line(1);
    for (int32_t band = 0; band < 3; ++band) {
        if (!Eq(look, band)) continue;
        frame.Line(2);
        for (int32_t k = 0; k < kSprites; ++k) SetOf(int32_t(eyes), var::eyes_emotion, kLooks[band][k], k);
        break;
    }
    return result;
}
