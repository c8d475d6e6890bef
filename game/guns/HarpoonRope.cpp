// The harpoon's rope: ten points worked out each End Step between the harpoon
// and its shooter's gun, trailing behind the harpoon and bending onto the line
// to the gun, slack when the two are close; drawn as brown lines under it.
#include <algorithm>
#include <cstdint>

#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace harpoon_rope {

namespace var = game::var;
namespace builtin = game::builtin;
using script::BuiltinReal;
using script::Get;
using script::Set;

constexpr int32_t kPoints = 10;
constexpr double kHarpoonEnd = 4;  // from the harpoon's origin along its picture
constexpr double kGunEnd = 6;      // from the gun's origin along the aim
constexpr double kTaut = 60;       // the rope is slack only when its ends are closer
constexpr double kSlackPerPixel = 0.0167;
constexpr double kStride = 0.11;  // of the rope's length per point
constexpr double kWidth = 2;
constexpr double kBrown = 165 + 124 * 256 + 80 * 65536;  // make_colour_rgb(165, 124, 80)

// The instance an id names while it has not been destroyed, else null: a
// shooter or a gun that is gone is not read.
inline CInstance* Live(double id) {
    if (!(id >= kFirstInstanceId && id < 2147483647.0)) return nullptr;
    CInstance* i = InstanceHash::Find(static_cast<int32_t>(id));
    return i && !i->IsMarked() ? i : nullptr;
}

// Rope point i written in place into the harpoon's own harp_line.
inline void SetPoint(CInstance* self, CInstance* other, script::Value& line, int32_t i, double x, double y) {
    script::Value r;
    script::Builtin(self, other, r, builtin::array_set_2D, line, i, 0, x);
    script::Builtin(self, other, r, builtin::array_set_2D, line, i, 1, y);
}

}  // namespace harpoon_rope

ScriptValue* tsl_Script_BulletHarpoonStepEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace harpoon_rope;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double angle = Get(self, var::image_angle);
    Set(self, var::harp_x, Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, kHarpoonEnd, angle));
    Set(self, var::harp_y, Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, kHarpoonEnd, angle));
    frame.Line(2);
    // With its shooter or the shooter's gun gone the gun end stays where it was last.
    if (CInstance* shooter = Live(Get(self, var::bullet_id))) {
        if (CInstance* gun = Live(Get(shooter, var::player_gun))) {
            const double aim = Get(shooter, var::crosshair_dir);
            Set(self, var::harp_end_x, Get(gun, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, kGunEnd, aim));
            Set(self, var::harp_end_y, Get(gun, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, kGunEnd, aim));
        }
    }
    frame.Line(3);
    const double hx = Get(self, var::harp_x), hy = Get(self, var::harp_y);
    const double ex = Get(self, var::harp_end_x), ey = Get(self, var::harp_end_y);
    const double ropeDir = BuiltinReal(self, other, builtin::point_direction, hx, hy, ex, ey);
    frame.Line(4);
    script::Value line;
    script::Read(self, var::harp_line.slot, *line);
    for (int32_t i = 0; i < kPoints; ++i) {
        if (i == 0) {
            SetPoint(self, other, line, i, hx, hy);
            continue;
        }
        if (i == kPoints - 1) {
            SetPoint(self, other, line, i, ex, ey);
            continue;
        }
        const double len = BuiltinReal(self, other, builtin::point_distance, hx, hy, ex, ey);
        const double slack = (kTaut - std::min(kTaut, len)) * kSlackPerPixel;
        const double side = Get(self, var::harp_line, script::Element(i, 2));
        const double along = len * kStride * i;
        const double bulge = i * slack;
        const double sideDir = ropeDir + 90 * side;
        const double tx = hx + BuiltinReal(self, other, builtin::lengthdir_x, along, ropeDir) +
                          BuiltinReal(self, other, builtin::lengthdir_x, bulge, sideDir);
        const double ty = hy + BuiltinReal(self, other, builtin::lengthdir_y, along, ropeDir) +
                          BuiltinReal(self, other, builtin::lengthdir_y, bulge, sideDir);
        const double back = Get(self, var::bullet_dir) + 180;
        const double bx = hx + BuiltinReal(self, other, builtin::lengthdir_x, along, back);
        const double by = hy + BuiltinReal(self, other, builtin::lengthdir_y, along, back);
        const double w = i * 0.1;
        SetPoint(self, other, line, i, tx * w + bx * (1 - w), ty * w + by * (1 - w));
    }
    return result;
}

ScriptValue* tsl_Script_BulletHarpoonDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace harpoon_rope;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (!script::Eq(Get(self, var::visible), 1)) return result;
    frame.Line(2);
    script::Value r;
    for (int32_t i = 0; i < kPoints - 1; ++i) {
        using script::Element;
        script::Builtin(self, other, r, builtin::draw_line_width_color, Get(self, var::harp_line, Element(i, 0)),
                        Get(self, var::harp_line, Element(i, 1)), Get(self, var::harp_line, Element(i + 1, 0)),
                        Get(self, var::harp_line, Element(i + 1, 1)), kWidth, kBrown, kBrown);
    }
    frame.Line(3);
    script::Builtin(self, other, r, builtin::draw_self);
    return result;
}
