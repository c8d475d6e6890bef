// The little animal in the lake's walls: it plays its animation once, rests on
// its first frame for 0.1 to 10 seconds, and plays again.
#include "game/common/EventRows.h"
#include "game/environments/AmbientDecor.h"

namespace lake_wall_animal {

// Runs a loop of two events that hand over to each other: the animation's end stops the playing
// and sets delta alarm 0, and that alarm starts the playing again. They share delta_image_speed,
// which is 0 while the animal rests and kPlaySpeed while it plays.
constexpr double kPlaySpeed = 0.25;

}  // namespace lake_wall_animal

// No alarm is set here: the animal is born playing, and the end of that first run starts the loop.
ScriptValue* tsl_Script_DriedOutLakeWallAnimalCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                     ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    event_rows::Inherited(self, other);
    frame.Line(2);
    Set(self, var::delta_alarms, 1);
    frame.Line(3);
    Set(self, var::pause_started, 0);
    frame.Line(4);
    Set(self, var::delta_image_speed, lake_wall_animal::kPlaySpeed);
    frame.Line(5);
    // Neighbours start apart.
    Set(self, var::image_index, ambient_decor::Irandom(self, other, 40));
    return result;
}

ScriptValue* tsl_Script_DriedOutLakeWallAnimalEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Left at 0.25, the speed would carry the animation on through the rest.
    Set(self, var::delta_image_speed, 0);
    frame.Line(2);
    Set(self, var::image_index, 0);
    frame.Line(3);
    // Seconds times steps a second, rounded to whole steps: at 60 steps a second the rest is 6 to
    // 600 steps.
    const double rest = QfSpeed() * ambient_decor::RandomRange(self, other, 0.1, 10);
    Set(self, var::delta_alarm, ambient_decor::Round(self, other, rest), 0);
    return result;
}

ScriptValue* tsl_Script_DriedOutLakeWallAnimalAlarm0(CInstance* self, CInstance*, ScriptValue* result, int,
                                                     ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::delta_image_speed, lake_wall_animal::kPlaySpeed);
    frame.Line(2);
    Set(self, var::image_index, 0);
    return result;
}
