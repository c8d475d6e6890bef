// The graveyard's fog: four bands that drift left, each at its own slow
// speed, and come back in from the right at a new height and speed once they
// have gone out on the left. No two bands lie within 40 pixels of each other's
// height, so the layer never piles up in one stripe.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace graveyard_fog {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kBand = game::object::o_graveyard_fog_part;
constexpr int32_t kBands = 4;
constexpr double kLooks[3] = {game::sprite::s_graveyard_fog_looks_1, game::sprite::s_graveyard_fog_looks_2,
                              game::sprite::s_graveyard_fog_looks_3};
constexpr double kLength = 576;          // out on the left past this
constexpr double kMinSpeed = 0.05, kMaxSpeed = 0.3;
constexpr double kStartLeft = -350, kStartRight = 300;
constexpr double kBackLeft = 544, kBackRight = 600;
constexpr double kHighest = 1, kLowest = 330;
constexpr double kApart = 40;

inline CInstance* Band(CInstance* self, int32_t i) {
    const double id = script::Get(self, var::fog, i);
    return id >= 100000 ? InstanceHash::Find(Real_ToInt32(id)) : nullptr;
}

inline double Speed(CInstance* self, CInstance* other) {
    return script::BuiltinReal(self, other, builtin::random_range, kMinSpeed, kMaxSpeed);
}

// A height more than 40 from every stored one (bands not made yet hold 0, a
// wrapping band its old height). Four windows of 81 cannot cover 330
// candidates, so the drawing ends.
double Height(CInstance* self, CInstance* other) {
    using namespace script;
    for (;;) {
        const double y = BuiltinReal(self, other, builtin::irandom_range, kHighest, kLowest);
        bool clear = true;
        for (int32_t i = 0; i < kBands; ++i) {
            const bool apart = Gt(BuiltinReal(self, other, builtin::abs, y - Get(self, var::fog_y_pos, i)), kApart);
            Set(self, var::fog_y_true, apart ? 1 : 0, i);
            clear = clear && apart;
        }
        if (clear) return y;
    }
}

}  // namespace graveyard_fog

ScriptValue* tsl_Script_GraveyardFogCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    using namespace graveyard_fog;
    result->SetReal(0.0);
    Frame frame(__func__);
    script::StartPausable(self, other, frame);
    Set(self, var::fog_number, 0);
    frame.Line(3);
    Set(self, var::fog_lenght, kLength, 0);
    frame.Line(4);
    for (int32_t i = 0; i < kBands; ++i) Set(self, var::fog_spd, Speed(self, other), i);
    frame.Line(5);
    for (int32_t i = 0; i < kBands; ++i) {
        Set(self, var::fog_y_pos, 0, i);
        Set(self, var::fog_y_true, 1, i);
    }
    frame.Line(6);
    for (int32_t k = 0; k < kBands; ++k) {
        const double x = BuiltinReal(self, other, builtin::irandom_range, kStartLeft, kStartRight);
        const double y = Height(self, other);
        const int32_t n = Real_ToInt32(Get(self, var::fog_number));
        Set(self, var::fog_y_pos, y, n);
        const double band = BuiltinReal(self, other, builtin::instance_create_depth, x, y, Get(self, var::depth), kBand);
        Set(self, var::fog, band, n);
        if (CInstance* b = Band(self, n))
            Set(b, var::sprite_index, BuiltinReal(self, other, builtin::choose, kLooks[0], kLooks[1], kLooks[2]));
        Set(self, var::fog_number, n + 1);
    }
    return result;
}

ScriptValue* tsl_Script_GraveyardFog(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace graveyard_fog;
    result->SetReal(0.0);
    Frame frame(__func__);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double bound = -Get(self, var::fog_lenght, 0);
    const double d = Dtr();
    for (int32_t i = 0; i < kBands; ++i) {
        CInstance* b = Band(self, i);
        // A band the level's sweep took has nothing to move.
        if (!b) continue;
        const double x = Get(b, var::x);
        if (Gt(x, bound)) {
            Set(b, var::x, x - Get(self, var::fog_spd, i) * d);
            continue;
        }
        Set(b, var::x, BuiltinReal(self, other, builtin::irandom_range, kBackLeft, kBackRight));
        Set(self, var::fog_spd, Speed(self, other), i);
        const double y = Height(self, other);
        Set(self, var::fog_y_pos, y, i);
        Set(b, var::y, y);
    }
    return result;
}
