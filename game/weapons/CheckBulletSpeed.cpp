// A bullet's distance of one step, cut into parts of at most 2 pixels so
// that the bullet tests walls and targets after each part.
#include <cmath>

#include "game/WeaponsCalls.h"
#include "game/common/GameScript.h"

namespace {

constexpr double kPart = 2;  // pixels

}  // namespace

ScriptValue* tsl_Script_CheckBulletSpeed(CInstance* self, CInstance*, ScriptValue* result, int argc,
                                         ScriptValue** args) {
    const weapons::CheckBulletSpeedParams params(argc, args);
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double distance = params.distance();

    frame.Line(1);
    double count = 1;
    frame.Line(2);
    if (Le(distance, kPart)) {
        Set(self, game::var::bullet_spd_part, distance, 0);
        result->SetReal(count);
        return result;
    }
    frame.Line(3);
    count = std::floor(std::trunc(distance) / kPart) + 1;
    const double rest = std::fmod(distance, kPart);
    // Only the first count entries are written: the bullet reads no more.
    // An array row holds no more than kArrayRowStride entries.
    for (int32_t i = 0; Lt(i, count) && i < kArrayRowStride; ++i)
        Set(self, game::var::bullet_spd_part, Lt(i, count - 1) ? kPart : rest, i);
    result->SetReal(count);
    return result;
}
