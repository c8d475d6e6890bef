// A spark of the blaster bullet's trail (o_blaster_spark): it drifts at a
// steady speed in the direction the bullet gave it until its animation ends.
#include "game/common/GameScript.h"
#include "game/common/PlayerBullet.h"

ScriptValue* tsl_Script_BlasterSparkCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::delta_image_speed, 0.2);
    frame.Line(4);
    Set(self, var::spark_speed, 0.8);
    frame.Line(5);
    Set(self, var::spark_dir, 0);
    return result;
}

ScriptValue* tsl_Script_BlasterSpark(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double dt = GetGlobal(var::dtr);
    if (script::HeldByPauseAt(self, other, frame, 2)) return result;
    frame.Line(3);
    Set(self, var::depth, -Get(self, var::y));
    frame.Line(4);
    const double step = Get(self, var::spark_speed) * dt, dir = Get(self, var::spark_dir);
    player_bullet::Move(self, other, step, dir);
    return result;
}
