// The mark a worm's shot leaves where it lands: it pops up from a tenth of
// its size, lies a while and shrinks away. It only shows.
#include <cstdint>

#include "game/EnemyProjectilesCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"

namespace worm_projectile_puddle {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kStartScale = 0.1, kFullScale = 1;
// At dtr 1 the scale goes 0.1, 0.3, 0.5, 0.7, 0.9 and is then capped at 1 on the fifth step, while
// shrinking from 1 at 0.02 a step takes about fifty.
constexpr double kGrowth = 0.2,
                 kShrink = 0.02;                     // of the scale, per step at dtr 1
constexpr double kLiesLeast = 0.7, kLiesMost = 2.5;  // seconds
constexpr double kLook0 = game::sprite::s_worm_projectile_puddle_look0,
                 kLook1 = game::sprite::s_worm_projectile_puddle_look1,
                 kLook2 = game::sprite::s_worm_projectile_puddle_look2,
                 kLook3 = game::sprite::s_worm_projectile_puddle_look3;

}  // namespace worm_projectile_puddle

ScriptValue* tsl_Script_WormProjectilePuddleCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**) {
    using namespace script;
    using namespace worm_projectile_puddle;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    event_rows::Inherited(self, other);
    frame.Line(2);
    Set(self, var::delta_alarms, 1);
    frame.Line(3);
    // Both axes start equal; afterwards the step works on the x scale alone and copies it to y.
    Set(self, var::image_xscale, kStartScale);
    Set(self, var::image_yscale, kStartScale);
    frame.Line(4);
    Set(self, var::scale_spd_up, kGrowth);
    Set(self, var::scale_spd_down, kShrink);
    frame.Line(5);
    // The two flags make three phases: appear set while it grows, both clear while it lies,
    // disappear set while it shrinks. They must not both be set, or one step would grow and shrink
    // the scale together.
    Set(self, var::appear, 1);
    Set(self, var::disappear, 0);
    frame.Line(6);
    Set(self, var::sprite_index, BuiltinReal(self, other, builtin::choose, kLook0, kLook1, kLook2, kLook3));
    return result;
}

// Kept as thrown: the puddle has no pause gate and grows, lies and shrinks
// whatever the pause says.
ScriptValue* tsl_Script_WormProjectilePuddle(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    using namespace worm_projectile_puddle;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    const double dt = Dtr();
    frame.Line(2);
    if (Eq(Get(self, var::appear), 1)) {
        const double grown = Get(self, var::image_xscale) + Get(self, var::scale_spd_up) * dt;
        // The test is strict, so a scale of exactly 1 counts as still growing and the phase ends a
        // step later. Clearing appear here also means the lying time is drawn and the alarm set
        // only once.
        if (Gt(grown, kFullScale)) {
            Set(self, var::image_xscale, kFullScale);
            Set(self, var::appear, 0);
            const double lies = BuiltinReal(self, other, builtin::random_range, kLiesLeast, kLiesMost);
            // Seconds become a whole number of steps for alarm 0: at 60 steps a second, 0.7 to 2.5
            // seconds give 42 to 150.
            Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, QfSpeed() * lies), 0);
        } else {
            Set(self, var::image_xscale, grown);
        }
    }
    frame.Line(3);
    if (Eq(Get(self, var::disappear), 1)) {
        const double shrunk = Get(self, var::image_xscale) - Get(self, var::scale_spd_down) * dt;
        // A negative scale would draw the sprite mirrored, so the step that would pass zero sets 0
        // and removes the puddle instead.
        if (Ge(shrunk, 0)) {
            Set(self, var::image_xscale, shrunk);
        } else {
            Set(self, var::image_xscale, 0);
            Value r;
            Builtin(self, other, r, builtin::instance_destroy);
        }
    }
    frame.Line(4);
    // Runs in every phase, even after the destroy call above, since a destroyed instance keeps its
    // variables until its event ends.
    Set(self, var::image_yscale, Get(self, var::image_xscale));
    return result;
}

// Only raises the flag; the step does the shrinking and the removal.
ScriptValue* tsl_Script_WormProjectilePuddleAlarm0(CInstance* self, CInstance*, ScriptValue* result, int,
                                                   ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    script::Set(self, game::var::disappear, 1);
    return result;
}

void tsl_Object_o_worm_projectile_puddle_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::WormProjectilePuddleCreate(self, other);
}

void tsl_Object_o_worm_projectile_puddle_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::WormProjectilePuddle(self, other);
}

void tsl_Object_o_worm_projectile_puddle_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    enemy_projectiles::WormProjectilePuddleAlarm0(self, other);
}
