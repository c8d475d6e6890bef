// The join menu's two smoke effects: a cloud of puffs and a short view shake
// when a slot changes, and a few small puffs at a hero's feet when it jumps.
// Both place their puffs by the slot number alone.
#include "game/AimingCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace select_smoke {

constexpr double kSmoke = game::object::o_smoke;
constexpr double kSmokeSmall = game::object::o_smoke_small;
constexpr double kMadeAt = -999;     // the puffs' Create sorts them by their y at once
constexpr double kFeet = 6;          // the jump puffs start this far below the slot

struct Centre {
    double x, y;
};
// Where the four slots stand.
constexpr Centre kSlots[4] = {{126, 756}, {220, 695}, {330, 695}, {419, 756}};

// The slot an argument names, or null: a stray number or another kind has
// no place to put puffs at (no caller passes one).
inline const Centre* Slot(const ScriptValue* place) {
    if (!place || !script::IsNumber(*place)) return nullptr;
    const double slot = ScriptValue_ToReal(*place);
    for (int32_t i = 0; i < 4; ++i)
        if (script::Eq(slot, i)) return &kSlots[i];
    return nullptr;
}

// Puffs only for a 0; anything else, a missing or text value included, is
// the shake alone.
inline bool WithPuffs(const ScriptValue* locked) {
    return locked && script::IsNumber(*locked) && script::Eq(ScriptValue_ToReal(*locked), 0);
}

}  // namespace select_smoke

ScriptValue* tsl_Script_SelectSmoke(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                    ScriptValue** args) {
    const aiming::SelectSmokeParams params(argc, args);
    using namespace script;
    namespace here = select_smoke;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const here::Centre* at = here::Slot(params.place_value());
    if (at && here::WithPuffs(params.locked_value())) {
        for (int32_t n = 0; n < 10; ++n) {
            frame.Line(2);
            const double dx = BuiltinReal(self, other, builtin::random_range, -2.0, 2.0);
            const double dy = BuiltinReal(self, other, builtin::random_range, -2.0, 2.0);
            const double puff =
                BuiltinReal(self, other, builtin::instance_create_depth, at->x + dx, at->y + dy, here::kMadeAt,
                            here::kSmoke);
            frame.Line(3);
            SetOf(Real_ToInt32(puff), var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.3, 0.6));
        }
    }
    // The shake is set, not added: a stronger one going on is cut down to this.
    frame.Line(4);
    SetGlobal(var::ss_amp, 2);
    frame.Line(5);
    SetGlobal(var::ss_f, 0.35);
    return result;
}

ScriptValue* tsl_Script_JumpSmoke(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                  ScriptValue** args) {
    const aiming::JumpSmokeParams params(argc, args);
    using namespace script;
    namespace here = select_smoke;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const here::Centre* at = here::Slot(params.place_value());
    if (!at) return result;
    const double y = at->y + here::kFeet;
    frame.Line(2);
    const double n = BuiltinReal(self, other, builtin::choose, 2.0, 3.0);
    for (int32_t k = 0; k < Real_ToInt32(n); ++k) {
        frame.Line(3);
        const double x = at->x + BuiltinReal(self, other, builtin::random_range, -4.0, 4.0);
        const int32_t puff =
            Real_ToInt32(BuiltinReal(self, other, builtin::instance_create_depth, x, y, here::kMadeAt,
                                     here::kSmokeSmall));
        frame.Line(4);
        SetOf(puff, var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.1, 0.2));
        frame.Line(5);
        SetOf(puff, var::smoke_s_spd, 0.03);
    }
    return result;
}
