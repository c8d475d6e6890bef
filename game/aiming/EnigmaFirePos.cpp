// Where the join menu's enigma hero lets its black fire out while it plays
// its jump: the body's height in each of the jump's sixteen frames.
#include "game/AimingCalls.h"
#include "game/common/GameScript.h"

namespace enigma_fire_pos {

// By jump frame, added to the caller's y (up is negative).
constexpr double kJump[16] = {2, -1, -11, -20, -24, -27, -29, -30, -31, -31, -30, -28, -25, -18, -9, 2};
// Any value that is no frame of the jump, a stray kind included.
constexpr double kOther = 3;

}  // namespace enigma_fire_pos

ScriptValue* tsl_Script_GetEnigmaFirePos(CInstance* self, CInstance*, ScriptValue* result, int argc,
                                         ScriptValue** args) {
    const aiming::GetEnigmaFirePosParams params(argc, args);
    using namespace script;
    namespace here = enigma_fire_pos;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    double offset = here::kOther;
    if (params.frame_number_value() && IsNumber(*params.frame_number_value())) {
        const double f = params.frame_number();
        for (int32_t i = 0; i < 16; ++i)
            if (Eq(f, i)) {
                offset = here::kJump[i];
                break;
            }
    }
    frame.Line(2);
    result->SetReal(Get(self, game::var::y) + offset);
    return result;
}
