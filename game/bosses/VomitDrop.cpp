// The rift boss's vomit: drops that arc to a point near the target over a
// shadow sliding on the ground and burst there into puddles and splashes,
// the splashes that hop once and are gone, and the spray from the mouth that
// curves down the screen as it shrinks. None of them hurts anybody.
#include <algorithm>

#include "game/CombatCalls.h"
#include "game/EffectsCalls.h"
#include "game/bosses/RiftBossShots.h"
#include "game/common/EffectCommon.h"

namespace vomit_drop {

namespace var = game::var;
namespace builtin = game::builtin;
using effect_common::IrandomRange;

constexpr int32_t kShadow = game::object::o_rift_crow_artefact_shadow;
constexpr int32_t kPuddle = game::object::o_vomit_puddle;
// How far below the drop's start the ground lies.
constexpr double kGroundBelow = 25;
// The spray turns until it heads between these, down the screen.
constexpr double kDownFrom = 260, kDownTo = 280;

// The first running step measures the flight: the ground path from under
// the drop, and the flight's length and arc from the start to the end.
inline void Plan(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::first_time, 0);
    const double x = Get(self, var::x), realY = Get(self, var::y) + Get(self, var::fake_y);
    Set(self, var::real_y, realY);
    const double destX = Get(self, var::dest_x), destY = Get(self, var::dest_y);
    Set(self, var::dir, BuiltinReal(self, other, builtin::point_direction, x, realY, destX, destY));
    Set(self, var::dist, BuiltinReal(self, other, builtin::point_distance, x, realY, destX, destY));
    const double d = BuiltinReal(self, other, builtin::point_distance, Get(self, var::start_x),
                                 Get(self, var::start_y), destX, destY);
    Set(self, var::spd, std::max(Get(self, var::spd_min), d * 0.25));
    Set(self, var::max_height, std::max(100.0, d * 0.8));
}

// Lands where it is: one or two puddles, three or four splashes; the drop and
// its shadow go (the step still runs to its end).
inline void Land(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double puddles = IrandomRange(self, other, 1, 2);
    for (int32_t k = 0; k < int32_t(puddles); ++k) {
        const double px = x + IrandomRange(self, other, -10, 10);
        effect_common::Create(self, other, px, y + IrandomRange(self, other, -10, 10), 1, kPuddle);
    }
    rift_shots::Splash(self, other, x, y);
    Value r;
    Builtin(self, other, r, builtin::instance_destroy, Get(self, var::shadow));
    effect_common::Destroy(self, other);
}

inline double Curve(CInstance* self, CInstance* other, double axis) {
    using namespace script;
    return combat::CurveMovement(self, other,
                                 {.x1 = Get(self, var::start_x), .y1 = Get(self, var::start_y),
                                  .x2 = Get(self, var::dest_x), .y2 = Get(self, var::dest_y),
                                  .height = Get(self, var::max_height), .duration = Get(self, var::spd),
                                  .time = Get(self, var::loc), .axis = axis});
}

// Along the arc, the ground point at an even pace below it; the shadow under
// it slides 10 pixels further over the flight and halves as the drop rises.
inline void Follow(CInstance* self, CInstance* other) {
    using namespace script;
    const double spd = Get(self, var::spd), loc = Get(self, var::loc);
    const double realY = Get(self, var::start_y) + Get(self, var::fake_y) +
                         BuiltinReal(self, other, builtin::lengthdir_y, Get(self, var::dist) / spd * loc,
                                     Get(self, var::dir));
    Set(self, var::real_y, realY);
    Set(self, var::x, Curve(self, other, 0));
    Set(self, var::y, Curve(self, other, 1));
    const double shadowId = Get(self, var::shadow);
    if (effect_common::Live(self, other, shadowId)) {
        CInstance* shadow = InstanceHash::Find(int32_t(shadowId));
        Set(shadow, var::x, Get(self, var::x));
        Set(shadow, var::y, realY + std::max(0.01, loc) / spd * 10);
        const double scale = std::max(0.5, 1 - 0.0125 * std::max(0.0, realY - Get(self, var::y) - 10));
        Set(shadow, var::image_xscale, scale);
        Set(shadow, var::image_yscale, scale);
    }
    Set(self, var::depth, -realY - 10);
}

// The spray turns by `by` towards straight down: clockwise from above 280
// and from the right half, anticlockwise from the left; never wrapped.
inline double TurnDown(double dir, double by) {
    using script::Gt;
    using script::Lt;
    if (Gt(dir, kDownTo)) return dir - by;
    if (Lt(dir, kDownFrom)) return Gt(dir, 90) ? dir + by : dir - by;
    return dir;
}

}  // namespace vomit_drop

ScriptValue* tsl_Script_VomitDropCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::first_time, 1);
    Set(self, var::sprite_index,
        script::BuiltinReal(self, other, game::builtin::choose, game::sprite::s_vomit_drop_1,
                            game::sprite::s_vomit_drop_2));
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::start_x, x);
    Set(self, var::start_y, y);
    Set(self, var::dest_x, 0);
    Set(self, var::dest_y, 0);
    Set(self, var::spd, 100);
    Set(self, var::spd_min, effect_common::IrandomRange(self, other, 50, 60));
    Set(self, var::real_y, y + vomit_drop::kGroundBelow);
    Set(self, var::fake_y, vomit_drop::kGroundBelow);
    Set(self, var::dir, 0);
    Set(self, var::dist, 0);
    Set(self, var::loc, 0);
    Set(self, var::max_height, 100);
    frame.Line(4);
    Set(self, var::shadow, effect_common::Create(self, other, x, y + 5, 0, vomit_drop::kShadow));
    return result;
}

ScriptValue* tsl_Script_VomitDrop(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPauseAt(self, other, frame, 1)) return result;
    frame.Line(2);
    if (Eq(Get(self, var::first_time), 1)) {
        vomit_drop::Plan(self, other);
        return result;
    }
    frame.Line(3);
    if (Lt(Get(self, var::loc), Get(self, var::spd)))
        Set(self, var::loc, Get(self, var::loc) + Dtr());
    else
        vomit_drop::Land(self, other);
    frame.Line(4);
    vomit_drop::Follow(self, other);
    return result;
}

ScriptValue* tsl_Script_VomitDropPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::sprite_index,
        script::BuiltinReal(self, other, game::builtin::choose, game::sprite::s_vomit_drop_part_1,
                            game::sprite::s_vomit_drop_part_2));
    frame.Line(4);
    // One hop from 28 pixels up, shrinking all the way, gone where it lands.
    effect_common::StartRandomBounce(self, other, {0.2, 0.4, 0.9, 0.92, 1.08, 1.12}, 1, 28, 1, 0.02);
    return result;
}

ScriptValue* tsl_Script_VomitDropPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPauseAt(self, other, frame, 1)) return result;
    frame.Line(2);
    effect_common::Hop(self, other);
    return result;
}

ScriptValue* tsl_Script_VomitPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    rift_shots::StartBit(self, other, frame, {2366, 2367, 2368}, 1, 3);
    Set(self, var::dir, 0);
    Set(self, var::scale_spd, effect_common::RandomRange(self, other, 0.02, 0.04));
    return result;
}

ScriptValue* tsl_Script_VomitPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPauseAt(self, other, frame, 1)) return result;
    const double d = Dtr();
    frame.Line(2);
    rift_shots::Fly(self, other, d);
    frame.Line(3);
    // 4 % slower a reference step, whatever the frame time.
    Set(self, var::spd, Get(self, var::spd) * BuiltinReal(self, other, game::builtin::power, 0.96, d));
    frame.Line(4);
    Set(self, var::dir, vomit_drop::TurnDown(Get(self, var::dir), d));
    frame.Line(5);
    rift_shots::ShrinkOrGo(self, other, Get(self, var::scale_spd) * d);
    return result;
}
