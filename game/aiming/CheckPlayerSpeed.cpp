// A walking player's movement along one axis, cut into pieces of half a
// pixel so that the move state can test for a wall before each piece.
#include <cmath>

#include "game/AimingCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace {

constexpr double kPiece = 0.5;  // pixels

}  // namespace

ScriptValue* tsl_Script_CheckPlayerSpeed(CInstance* self, CInstance*, ScriptValue* result, int argc,
                                         ScriptValue** args) {
    const aiming::CheckPlayerSpeedParams params(argc, args);
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double move = params.move();
    const double axis = params.axis();
    const VariableRefEntry& parts = Eq(axis, 0) ? game::var::spd_part_x : game::var::spd_part_y;

    frame.Line(1);
    double n = 1;
    const double s = Math_Sign(move);
    const double size = std::fabs(move);
    frame.Line(2);
    if (Gt(size, kPiece)) {
        n = std::trunc(2 * size) + 1;
        const double rest = size - (n - 1) * kPiece;
        // Only the first n entries are written: the move state reads no more.
        // An array row holds no more than kArrayRowStride entries.
        for (int32_t i = 0; Lt(i, n) && i < kArrayRowStride; ++i) Set(self, parts, (Lt(i, n - 1) ? kPiece : rest) * s, i);
    } else {
        frame.Line(3);
        Set(self, parts, move, 0);
    }
    frame.Line(4);
    result->SetReal(n);
    return result;
}
