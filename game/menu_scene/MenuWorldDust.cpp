// The menu scene's drifting dust: fifty pale motes wander on gently curving
// paths while they swell and shrink; a mote that has shrunk away starts again
// somewhere else. They are drawn into a surface of the view's size that is
// laid over the scene at the camera's height every frame.
#include "game/common/GameScript.h"

namespace menu_world_dust {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kController = game::object::o_MainController;
constexpr double kSurfaceWidth = 544, kSurfaceHeight = 334;
constexpr double kSceneWidth = 544, kSceneHeight = 876;
constexpr double kShownAbove = 167;  // the surface's top above the view position
constexpr double kDrawnBelow = 469;  // motes are drawn while 0 < y - view < this
constexpr double kSlowest = 0.2, kFastest = 0.6;
constexpr double kTurn = 0.5;  // degrees per dtr unit
constexpr double kAlpha = 0.75;

enum Column : int32_t { kX, kY, kRadius, kHeading, kSpeed, kTurnSense, kSizeSense };

inline void Put(CInstance* self, int32_t row, Column c, double v) { script::Set(self, var::d_cir, v, script::Element(row, c)); }
inline double At(CInstance* self, int32_t row, Column c) { return script::Get(self, var::d_cir, script::Element(row, c)); }

// A new mote's columns, in the table's order (the draws come in that order);
// a radius below 0 is drawn between the smallest and the largest.
void Place(CInstance* self, CInstance* other, int32_t row, double radius) {
    using namespace script;
    Put(self, row, kX, BuiltinReal(self, other, builtin::irandom, kSceneWidth));
    Put(self, row, kY, BuiltinReal(self, other, builtin::irandom, kSceneHeight));
    if (Lt(radius, 0))
        radius = BuiltinReal(self, other, builtin::random_range, Get(self, var::dust_size_min), Get(self, var::dust_size_max));
    Put(self, row, kRadius, radius);
    Put(self, row, kHeading, BuiltinReal(self, other, builtin::irandom, 359));
    Put(self, row, kSpeed, BuiltinReal(self, other, builtin::random_range, kSlowest, kFastest));
    Put(self, row, kTurnSense, BuiltinReal(self, other, builtin::choose, 1.0, -1.0));
}

int32_t Motes(CInstance* self) { return static_cast<int32_t>(script::Get(self, var::world_dust_max)); }

// A fresh, fully transparent surface; the dust shows from the next Draw on.
void MakeSurface(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    const double surface = BuiltinReal(self, other, builtin::surface_create, kSurfaceWidth, kSurfaceHeight);
    Set(self, var::menu_world_dust_surf, surface);
    Builtin(self, other, r, builtin::surface_set_target, surface);
    Builtin(self, other, r, builtin::draw_clear_alpha, 16777215, 0);
    Builtin(self, other, r, builtin::surface_reset_target);
}

}  // namespace menu_world_dust

ScriptValue* tsl_Script_MenuWorldDustCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace menu_world_dust;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    Set(self, var::menu_world_dust_surf, -1);
    Set(self, var::world_dust_max, 50);
    Set(self, var::dust_ss, 0.01);
    Set(self, var::dust_size_min, 0.5);
    Set(self, var::dust_size_max, 1.5);
    frame.Line(3);
    for (int32_t i = 0; i < Motes(self); ++i) {
        Place(self, other, i, -1);
        Put(self, i, kSizeSense, BuiltinReal(self, other, builtin::choose, 1.0, -1.0));
    }
    return result;
}

ScriptValue* tsl_Script_MenuWorldDust(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace menu_world_dust;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double t = Dtr();
    const double smallest = Get(self, var::dust_size_min), largest = Get(self, var::dust_size_max);
    const double s = Get(self, var::dust_ss) * t;
    for (int32_t i = 0; i < Motes(self); ++i) {
        frame.Line(1);
        const double travel = At(self, i, kSpeed) * t, heading = At(self, i, kHeading);
        Put(self, i, kX, At(self, i, kX) + BuiltinReal(self, other, builtin::lengthdir_x, travel, heading));
        Put(self, i, kY, At(self, i, kY) + BuiltinReal(self, other, builtin::lengthdir_y, travel, heading));
        frame.Line(2);
        // Never wrapped: the heading only feeds lengthdir.
        Put(self, i, kHeading, heading + At(self, i, kTurnSense) * kTurn * t);
        const double radius = At(self, i, kRadius);
        if (Eq(At(self, i, kSizeSense), 1)) {
            frame.Line(4);
            if (Lt(radius + s, largest)) {
                Put(self, i, kRadius, radius + s);
            } else {
                Put(self, i, kRadius, largest);
                Put(self, i, kSizeSense, -1);
            }
        } else {
            frame.Line(5);
            if (Gt(radius - s, smallest)) {
                Put(self, i, kRadius, radius - s);
            } else {
                Place(self, other, i, smallest);
                Put(self, i, kSizeSense, 1);
            }
        }
    }
    return result;
}

ScriptValue* tsl_Script_MenuWorldDustDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace menu_world_dust;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    const double view = GetOf(kController, var::game_room_yview);
    const double surface = Get(self, var::menu_world_dust_surf);
    frame.Line(1);
    if (!Truth(BuiltinReal(self, other, builtin::surface_exists, surface))) {
        // Never made, or lost with the device: made again, shown next frame.
        frame.Line(2);
        MakeSurface(self, other);
        return result;
    }
    Builtin(self, other, r, builtin::surface_set_target, surface);
    Builtin(self, other, r, builtin::draw_clear_alpha, 16777215, 0);
    Builtin(self, other, r, builtin::draw_set_alpha, kAlpha);
    const double colour = BuiltinReal(self, other, builtin::make_colour_rgb, 255, 232, 127);
    for (int32_t i = 0; i < Motes(self); ++i) {
        const double yy = At(self, i, kY) - view;
        if (!(Gt(yy, 0) && Lt(yy, kDrawnBelow))) continue;
        Builtin(self, other, r, builtin::draw_circle_colour, At(self, i, kX), yy, At(self, i, kRadius), colour, colour, 0);
    }
    Builtin(self, other, r, builtin::draw_set_alpha, 1);
    Builtin(self, other, r, builtin::surface_reset_target);
    Builtin(self, other, r, builtin::draw_surface, surface, 0, view - kShownAbove);
    return result;
}

ScriptValue* tsl_Script_MenuWorldDustDestroy(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace menu_world_dust;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    const double surface = Get(self, var::menu_world_dust_surf);
    if (Truth(BuiltinReal(self, other, builtin::surface_exists, surface)))
        Builtin(self, other, r, builtin::surface_free, surface);
    return result;
}
