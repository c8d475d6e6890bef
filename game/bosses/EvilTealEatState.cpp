// The rift boss walking to the pile it chose and starting to eat there; its
// fourth timer ends the eating.
#include "game/bosses/EvilTealMoves.h"

ScriptValue* tsl_Script_EvilTealEatState(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace evil_teal_moves;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    const double dt = Dtr();
    if (!Eq(Get(self, var::eating_stage), 0)) return result;
    frame.Line(2);
    const double x = Get(self, var::x), y = Get(self, var::y);
    // Arrived once as far from the start as the pile's point was; it does
    // not move in that step.
    if (Ge(Distance(self, other, Get(self, var::set_pile_start_x), Get(self, var::set_pile_start_y), x, y),
           Get(self, var::set_pile_dist))) {
        frame.Line(3);
        Set(self, var::eating_stage, 1);
        Pose(self, game::sprite::s_evil_teal_eat, 0, 0.2);
        Set(self, var::delta_alarm, Seconds(Get(self, var::eating_time)), 4);
        NewSound(self, other, game::sound::snd_evil_teal_eat_state, 15);
    } else {
        frame.Line(4);
        const double len = Get(self, var::spd_walk) * dt, dir = Get(self, var::dir);
        Set(self, var::x, x + LengthX(self, other, len, dir));
        Set(self, var::y, y + LengthY(self, other, len, dir));
    }
    frame.Line(5);
    Set(self, var::depth, -Get(self, var::y));
    return result;
}
