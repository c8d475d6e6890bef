// The vortex that sucks the black explosion back: it spins throwing off
// curling motes, collapses, and bursts into black smoke, the escape and a
// last flash, setting the explosion's end going; and its motes.
#include <cmath>

#include "game/GameMediaRefs.h"
#include "game/bosses/BlackExplosionFamily.h"

namespace black_explosion_vortex {

using namespace black_explosion;

// The collapse sprite doubles as the vortex's state: the alarm script switches to it, and the end
// script acts only while sprite_index equals it, so both have to use this one value.
constexpr double kCollapse = game::sprite::s_black_explosion_vortex_collapse;

}  // namespace black_explosion_vortex

ScriptValue* tsl_Script_BlackExplosionVortexCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**) {
    using namespace script;
    using namespace black_explosion;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame, 1);
    // Arms alarm 0, which ends the spinning Seconds(1.1) from now.
    Set(self, var::delta_alarm, Seconds(1.1), 0);
    frame.Line(3);
    Set(self, var::spawn_timer, 0);
    // The first mote waits for a count of 10; after that each wait is drawn anew from 3 to 5.
    Set(self, var::spawn_timer_max, 10);
    Set(self, var::stop, 0);
    return result;
}

ScriptValue* tsl_Script_BlackExplosionVortex(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    using namespace black_explosion;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // The alarm script sets stop, so no more motes come once the collapse has begun.
    if (!Eq(Get(self, var::stop), 0)) return result;
    const double timer = Get(self, var::spawn_timer);
    // The step that finds the timer full makes the mote and adds nothing. With a limit of 3 and d
    // = 1 that is every fourth step.
    if (Lt(timer, Get(self, var::spawn_timer_max))) {
        Set(self, var::spawn_timer, timer + Dtr());
        return result;
    }
    Set(self, var::spawn_timer, 0);
    Set(self, var::spawn_timer_max, IrandomRange(self, other, 3, 5));
    // One deeper than the vortex, so the mote is drawn behind it.
    Create(self, other, Get(self, var::x), Get(self, var::y), Get(self, var::depth) + 1, kVortexPart);
    return result;
}

ScriptValue* tsl_Script_BlackExplosionVortexAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**) {
    using namespace script;
    using namespace black_explosion_vortex;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::sprite_index, kCollapse);
    // Without this the collapse would start at whatever frame the spin had reached, and so end
    // early.
    Set(self, var::image_index, 0);
    frame.Line(2);
    Set(self, var::stop, 1);
    return result;
}

ScriptValue* tsl_Script_BlackExplosionVortexEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    using namespace black_explosion_vortex;
    Frame frame(__func__);
    result->SetReal(0.0);
    // The spinning sprite's passes end here too and must leave the vortex alone.
    if (!Eq(Get(self, var::sprite_index), kCollapse)) return result;
    const double x = Get(self, var::x), y = Get(self, var::y);
    frame.Line(1);
    // Directions keep their sign through the remainder: the first may be below 0.
    for (int32_t i = 0; i <= 10; ++i) {
        // Eleven directions about 32.7 degrees apart, each off by up to 10. For i = 2 and a jitter
        // of 5 that gives about 70.5; the highest possible is about 337, so the remainder never
        // has to wrap.
        const double d = std::fmod(i * (360.0 / 11) + IrandomRange(self, other, -10, 10), 360.0);
        const double r = IrandomRange(self, other, 2, 7);
        const int32_t smoke = Create(self, other, x + LengthX(self, other, r, d), y + LengthY(self, other, r, d), -999, kBlackSmoke);
        SetOf(smoke, var::dir, d);
    }
    frame.Line(2);
    // The explosion is written to only if it still exists. Its alarm 1 then carries on the ending
    // after Seconds(0.3).
    if (effect_common::Exists(self, other, kExplosion)) SetOf(kExplosion, var::delta_alarm, Seconds(0.3), 1);
    frame.Line(3);
    Create(self, other, x, y, -999, kEscape);
    frame.Line(4);
    // Ten pieces 36 degrees apart, each off by up to 20, so every side gets some and neighbours
    // may still cross. The eight that follow fall anywhere.
    for (int32_t j = 0; j <= 9; ++j) {
        const int32_t part = Create(self, other, x, y, -998, kEscapeSmoke);
        SetOf(part, var::dir, std::fmod(j * (360.0 / 10) + IrandomRange(self, other, -20, 20), 360.0));
    }
    frame.Line(5);
    for (int32_t j = 0; j < 8; ++j) {
        const int32_t part = Create(self, other, x, y, -998, kEscapeSmoke);
        SetOf(part, var::dir, Irandom(self, other, 359));
    }
    frame.Line(6);
    // The lowest depth of the burst, which puts the flash in front of the smoke and the escape at
    // -999 and the pieces at -998.
    Create(self, other, x, y, -1000, kLightning);
    frame.Line(7);
    effect_common::Destroy(self, other);
    return result;
}

ScriptValue* tsl_Script_BlackExplosionVortexPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                       ScriptValue**) {
    using namespace script;
    using namespace black_explosion;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    Set(self, var::first_time, 1);
    frame.Line(3);
    Set(self, var::spd, RandomRange(self, other, 0.2, 0.7));
    Set(self, var::dir, Irandom(self, other, 359));
    const double size = RandomRange(self, other, 0.15, 0.65);
    Set(self, var::size, size);
    frame.Line(4);
    // var::frame is the mote's age, kept on the instance; the local called frame is the script
    // frame and has nothing to do with it.
    Set(self, var::frame, 0);
    const double life = Seconds(RandomRange(self, other, 0.3, 1));
    // The life is in the same unit as the age, which grows by d each step. frame_half marks where
    // the shrinking begins.
    Set(self, var::frame_max, life);
    Set(self, var::frame_half, life * 0.5);
    frame.Line(5);
    Scale(self, size);
    Set(self, var::image_angle, Irandom(self, other, 359));
    return result;
}

ScriptValue* tsl_Script_BlackExplosionVortexPart(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    using namespace black_explosion;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // The first unpaused step only shows the mote; moving and ageing begin on the next.
    if (Reveal(self)) return result;
    frame.Line(4);
    const double dir = Get(self, var::dir);
    // A step of spd for every 3 degrees of turn makes a circle with a radius of about 19 times
    // spd: roughly 4 for spd 0.2 and 13 for 0.7. A full turn would take 120 steps at d = 1.
    Move(self, other, Get(self, var::spd) * d, dir);
    // Turning as it goes, it curls round a point near the vortex.
    Set(self, var::dir, dir + 3 * d);
    const double age = Get(self, var::frame);
    if (Gt(age, Get(self, var::frame_half))) {
        // Raising 0.96 to the power d keeps the shrinking even at any step length: two steps of d
        // = 0.5 shrink the mote just as much as one of d = 1.
        const double size = Get(self, var::size) * CrMath_Pow(0.96, d);
        Set(self, var::size, size);
        Scale(self, size);
    }
    if (Lt(age, Get(self, var::frame_max)))
        Set(self, var::frame, age + d);
    else
        effect_common::Destroy(self, other);
    return result;
}
