// Hopping debris: any object that sets itself up here in its Create and runs
// the step below in its Step flies off along dir and hops in ever lower and
// quicker arcs over a ground line that moves with it, then shrinks away or
// vanishes. The arc is carried in part_y; the height above the line is
// max_y - part_y.
#include "game/EffectsCalls.h"
#include "game/common/GameScript.h"

namespace bounce_particles {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kLevelObject = game::object::o_LevelObject;  // every wall and block

// A number argument; 0 for one not passed or no number.
inline double Argument(const ScriptValue* v) { return v && script::IsNumber(*v) ? ScriptValue_ToReal(*v) : 0.0; }

// The particle's variables, read once and written back once per step.
struct Hop {
    double x, y, dir, spd, bounce, bounceMax, partY, maxY, spdUp, spdDown, instDestroy, scaleDownSpd;
    double startY, goDown, stop, fracY, groundY, groundSumY, currentY, xscale;
};

}  // namespace bounce_particles

ScriptValue* tsl_Script_BounceParticlesCreate(CInstance* self, CInstance*, ScriptValue* result, int argc,
                                              ScriptValue** args) {
    const effects::BounceParticlesCreateParams params(argc, args);
    using namespace script;
    namespace var = game::var;
    using bounce_particles::Argument;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::start_y, Get(self, var::y));
    Set(self, var::bounce, 1);
    for (const VariableRefEntry* v : {&var::go_down, &var::stop, &var::frac_y, &var::ground_y, &var::current_y,
                                      &var::ground_sum_y})
        Set(self, *v, 0);
    frame.Line(2);
    const VariableRefEntry* settings[] = {&var::dir,    &var::spd,      &var::bounce_max,   &var::part_y,
                                          &var::spd_up, &var::spd_down, &var::inst_destroy, &var::scale_down_spd};
    const ScriptValue* given[] = {params.dir_value(),          params.spd_value(),           params.bounce_max_value(),
                                  params.part_y_value(),       params.spd_up_value(),        params.spd_down_value(),
                                  params.inst_destroy_value(), params.scale_down_spd_value()};
    for (int i = 0; i < 8; ++i) Set(self, *settings[i], Argument(given[i]));
    double maxY = Argument(params.part_y_value());
    frame.Line(3);
    // Throws upward arc up to 70 % higher, throws downward up to 70 % lower.
    const double dir = Argument(params.dir_value());
    Value r;
    if (Ge(dir, 0) && Lt(dir, 180)) {
        Builtin(self, self, r, game::builtin::angle_difference, 90.0, dir);
        const double v = std::fabs(90 - std::fabs(r.Real())) * 0.0111;
        maxY = maxY + maxY * 0.7 * v;
    } else {
        Builtin(self, self, r, game::builtin::angle_difference, 270.0, dir);
        const double v = std::fabs(90 - std::fabs(r.Real())) * 0.0111;
        maxY = maxY - maxY * 0.7 * v;
    }
    Set(self, var::max_y, maxY);
    frame.Line(4);
    Set(self, var::part_y, maxY);
    return result;
}

ScriptValue* tsl_Script_BounceParticles(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    bounce_particles::Hop h{Get(self, var::x),          Get(self, var::y),           Get(self, var::dir),
                            Get(self, var::spd),        Get(self, var::bounce),      Get(self, var::bounce_max),
                            Get(self, var::part_y),     Get(self, var::max_y),       Get(self, var::spd_up),
                            Get(self, var::spd_down),   Get(self, var::inst_destroy), Get(self, var::scale_down_spd),
                            Get(self, var::start_y),    Get(self, var::go_down),     Get(self, var::stop),
                            Get(self, var::frac_y),     Get(self, var::ground_y),    Get(self, var::ground_sum_y),
                            Get(self, var::current_y),  Get(self, var::image_xscale)};
    bool shrank = false;
    Value r;
    frame.Line(1);
    if (Le(h.bounce, h.bounceMax)) {
        if (Lt(h.maxY - h.partY, h.maxY - 2) && Eq(h.goDown, 0)) {
            h.partY = h.partY * CrMath_Pow(h.spdUp, d);
        } else {
            h.goDown = 1;
            h.partY = h.partY * CrMath_Pow(h.spdDown, d);
        }
        h.fracY = h.maxY - h.partY;
    } else {
        h.stop = 1;
    }
    frame.Line(2);
    // Mode 0 shrinks during the last arc and after it, mode 1 from the start.
    if (((Eq(h.instDestroy, 0) && Gt(h.bounce, h.bounceMax - 1)) || Eq(h.instDestroy, 1)) &&
        Gt(h.xscale - h.scaleDownSpd * d, 0)) {
        h.xscale = h.xscale - h.scaleDownSpd * d;
        if (Lt(h.xscale, 0)) h.xscale = 0;
        shrank = true;
    }
    bool destroyed = false;
    if (Ne(h.stop, 0)) {
        frame.Line(3);
        if (Eq(h.instDestroy, 1) || (Eq(h.instDestroy, 0) && Lt(h.xscale, 0.1))) destroyed = true;
    } else {
        frame.Line(4);
        Builtin(self, other, r, builtin::lengthdir_y, h.spd * d, h.dir);
        h.groundY = r.Real();
        h.groundSumY = h.groundSumY + h.groundY;
        h.currentY = h.startY + h.groundSumY;
        if (Eq(h.goDown, 1) && Gt(h.startY + h.groundY - h.fracY, h.currentY)) {
            // A landing: x stays put this frame.
            h.y = h.currentY;
            h.bounce = h.bounce + 1;
            h.maxY = h.maxY * 0.75;
            h.partY = h.maxY;
            h.startY = h.currentY;
            h.groundSumY = 0;
            h.goDown = 0;
            h.spdUp = h.spdUp - 0.07;
            h.spdDown = h.spdDown + 0.08;
            if (Eq(h.instDestroy, 1)) h.stop = 1;
        } else {
            Builtin(self, other, r, builtin::lengthdir_x, h.spd * d, h.dir);
            h.x = h.x + r.Real();
            h.y = h.startY + h.groundY - h.fracY;
        }
    }
    Set(self, var::x, h.x);
    Set(self, var::y, h.y);
    Set(self, var::bounce, h.bounce);
    Set(self, var::part_y, h.partY);
    Set(self, var::max_y, h.maxY);
    Set(self, var::spd_up, h.spdUp);
    Set(self, var::spd_down, h.spdDown);
    Set(self, var::start_y, h.startY);
    Set(self, var::go_down, h.goDown);
    Set(self, var::frac_y, h.fracY);
    Set(self, var::ground_y, h.groundY);
    Set(self, var::ground_sum_y, h.groundSumY);
    Set(self, var::current_y, h.currentY);
    if (shrank) {
        Set(self, var::image_xscale, h.xscale);
        Set(self, var::image_yscale, h.xscale);
    }
    frame.Line(5);
    if (!destroyed && Ge(h.y, h.currentY - 12) && Eq(h.goDown, 1) &&
        Truth(BuiltinReal(self, other, builtin::place_meeting, h.x, h.currentY, bounce_particles::kLevelObject))) {
        h.stop = 1;
        destroyed = true;
    }
    Set(self, var::stop, h.stop);
    // A destroyed particle still finishes its step; the engine removes it afterwards.
    if (destroyed) Builtin(self, other, r, builtin::instance_destroy);
    frame.Line(6);
    Set(self, var::depth, -h.currentY);
    return result;
}
