// One small flame of a scorch mark: it flares up, burns for 1.5 to 6 seconds
// and dies out; it never stands inside a wall.
#include "game/GameMediaRefs.h"
#include "game/common/EffectCommon.h"
#include "game/common/EventRows.h"

namespace explosion_fire {

// These three pictures are the flame's whole state: sprite_index says which phase it is in. Create
// starts the flare-up at a random spot near the mark, the animation's end turns it into burning
// and sets the alarm, the alarm turns it into dying out, and the next animation end destroys it. A
// new phase therefore needs its own picture and a branch in the end script.
constexpr double kFlareUp = game::sprite::s_explosion_fire_flare_up, kBurning = game::sprite::s_explosion_fire_burning,
                 kDyingOut = game::sprite::s_explosion_fire_dying_out;

}  // namespace explosion_fire

ScriptValue* tsl_Script_ExplosionFireCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    using namespace effect_common;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    event_rows::Inherited(self, other);
    Set(self, var::delta_alarms, 1);
    Set(self, var::pause_started, 0);
    Set(self, var::delta_image_speed, 0.1);
    Set(self, var::sprite_index, explosion_fire::kFlareUp);
    frame.Line(2);
    const double dir = Irandom(self, other, 359);
    Set(self, var::dir, dir);
    // At least 10 away, so the flames ring the centre instead of piling up on it.
    const double dist = IrandomRange(self, other, 10, 20);
    Set(self, var::dist, dist);
    Set(self, var::x, Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, dist, dir));
    Set(self, var::y, Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, dist, dir));
    frame.Line(3);
    // Comes after the move, so the point tested is where the flame will stand. The last two
    // arguments turn precise checking off and leave the flame itself out.
    const double wall =
        BuiltinReal(self, other, builtin::collision_point, Get(self, var::x), Get(self, var::y), kLevelObject, 0, 1);
    // collision_point gives the instance it found, or the negative noone when the spot is free.
    if (wall >= 0) {
        Destroy(self, other);
        return result;
    }
    frame.Line(4);
    Set(self, var::depth, -Get(self, var::y));
    return result;
}

ScriptValue* tsl_Script_ExplosionFireEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace effect_common;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (Eq(Get(self, var::sprite_index), explosion_fire::kFlareUp)) {
        Set(self, var::sprite_index, explosion_fire::kBurning);
        Set(self, var::delta_image_speed, 0.2);
        // A random first frame keeps flames lit together from flickering in step.
        Set(self, var::image_index, Irandom(self, other, 4));
        // Seconds become alarm units through QfSpeed: at a speed of 60 the range is 90 to 360,
        // rounded to a whole number.
        const double wait =
            BuiltinReal(self, other, game::builtin::round, RandomRange(self, other, 1.5, 6) * QfSpeed());
        Set(self, var::delta_alarm, wait, 0);
    }
    frame.Line(2);
    // Reads the picture again after the branch above; a flame that has just begun to burn is not
    // dying out and so stays.
    if (Eq(Get(self, var::sprite_index), explosion_fire::kDyingOut)) Destroy(self, other);
    return result;
}

ScriptValue* tsl_Script_ExplosionFireAlarm(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::sprite_index, explosion_fire::kDyingOut);
    Set(self, var::delta_image_speed, 0.2);
    // Burning can stop on a later frame; starting from 0 lets the dying-out picture play in full
    // before its end destroys the flame.
    Set(self, var::image_index, 0);
    return result;
}
