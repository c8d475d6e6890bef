// Smoke puffs, large and small: a puff drifts off, turns, and after a third
// of a second slows and shrinks until it is gone. Both sizes share the step.
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"

namespace smoke {

namespace var = game::var;
namespace builtin = game::builtin;

// The puff's set-up after the parent's Create; the sizes differ only in
// their drift, turn and pictures.
inline void Create(CInstance* self, CInstance* other, script::Frame& frame, double spdLow, double spdHigh,
                   const double (&turns)[6], const double* sprites, int32_t looks) {
    using namespace script;
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::smoke_spd, BuiltinReal(self, other, builtin::random_range, spdLow, spdHigh));
    frame.Line(4);
    Set(self, var::smoke_dir, BuiltinReal(self, other, builtin::irandom, 360));
    frame.Line(5);
    Set(self, var::smoke_rotation,
        BuiltinReal(self, other, builtin::choose, turns[0], turns[1], turns[2], turns[3], turns[4], turns[5]));
    frame.Line(6);
    Set(self, var::smoke_s_spd, 0.02);
    frame.Line(7);
    Set(self, var::frame, 0);
    frame.Line(8);
    const double sprite =
        looks == 6 ? BuiltinReal(self, other, builtin::choose, sprites[0], sprites[1], sprites[2], sprites[3],
                                 sprites[4], sprites[5])
                   : BuiltinReal(self, other, builtin::choose, sprites[0], sprites[1], sprites[2]);
    Set(self, var::sprite_index, sprite);
    frame.Line(9);
    // From where it starts; a puff is not re-sorted while it drifts.
    Set(self, var::depth, -Get(self, var::y) - 8);
}

}  // namespace smoke

ScriptValue* tsl_Script_SmokeCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    static constexpr double kTurns[6] = {-5, -4, -3, 3, 4, 5};
    static constexpr game::SpriteIndex kSprites[6] = {game::sprite::s_smoke_1, game::sprite::s_smoke_2,
                                                      game::sprite::s_smoke_3, game::sprite::s_smoke_4,
                                                      game::sprite::s_smoke_5, game::sprite::s_smoke_6};
    smoke::Create(self, other, frame, 0.4, 0.9, kTurns, kSprites, 6);
    return result;
}

ScriptValue* tsl_Script_SmokeSmallCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    static constexpr double kTurns[6] = {-3, -2, -1, 1, 2, 3};
    static constexpr game::SpriteIndex kSprites[3] = {game::sprite::s_smoke_4, game::sprite::s_smoke_5,
                                                      game::sprite::s_smoke_6};
    smoke::Create(self, other, frame, 0.1, 0.3, kTurns, kSprites, 3);
    return result;
}

ScriptValue* tsl_Script_Smoke(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double age = Get(self, var::frame) + d;
    Set(self, var::frame, age);
    double spd = Get(self, var::smoke_spd);
    frame.Line(4);
    if (Gt(age, 20)) {
        // Past its first third of a second the puff slows and shrinks, and
        // shrinks ever more slowly.
        const double shrinkSpd = Get(self, var::smoke_s_spd);
        Set(self, var::image_xscale, Get(self, var::image_xscale) - shrinkSpd * d);
        Set(self, var::image_yscale, Get(self, var::image_yscale) - shrinkSpd * d);
        spd = spd * CrMath_Pow(0.967, d);
        Set(self, var::smoke_spd, spd);
        Set(self, var::smoke_s_spd, shrinkSpd * CrMath_Pow(0.99, d));
    }
    frame.Line(5);
    const double dir = Get(self, var::smoke_dir);
    Value r;
    Builtin(self, other, r, builtin::lengthdir_x, spd * d, dir);
    Set(self, var::x, Get(self, var::x) + r.Real());
    Builtin(self, other, r, builtin::lengthdir_y, spd * d, dir);
    Set(self, var::y, Get(self, var::y) + r.Real());
    frame.Line(6);
    Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::smoke_rotation) * d);
    frame.Line(7);
    // Only the x scale ends the puff.
    if (Le(Get(self, var::image_xscale), 0.01)) Builtin(self, other, r, builtin::instance_destroy);
    return result;
}
