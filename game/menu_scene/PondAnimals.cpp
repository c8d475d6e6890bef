// The pond creature of the menu scene: each cycle plays one animation at one
// of eight spots of the pond; when it ends the creature moves, takes one of
// its two looks and, half of the time, stays hidden for the next cycle.
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"

namespace pond_animals {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kSpots = 8;
constexpr double kSpot[kSpots][2] = {{152, 421}, {159, 395}, {340, 370}, {364, 387},
                                     {386, 419}, {194, 370}, {237, 394}, {274, 370}};
constexpr double kLookA = game::sprite::s_pond_frog, kLookB = game::sprite::s_pond_fish;
constexpr double kImageSpeed = 0.09;

// The lower rows are reachable from every bound and so come up most often.
void MoveToSpot(CInstance* self, CInstance* other) {
    using namespace script;
    const double bound = BuiltinReal(self, other, builtin::choose, 4.0, 5.0, 6.0, 7.0);
    const auto row = static_cast<int32_t>(BuiltinReal(self, other, builtin::irandom, bound));
    Set(self, var::x, Get(self, var::pond_animals_coo, Element(row, 0)));
    Set(self, var::y, Get(self, var::pond_animals_coo, Element(row, 1)));
}

double Look(CInstance* self, CInstance* other) {
    return script::BuiltinReal(self, other, builtin::choose, kLookA, kLookB);
}

}  // namespace pond_animals

ScriptValue* tsl_Script_PondAnimalsCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pond_animals;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    for (int32_t i = 0; i < kSpots; ++i) {
        Set(self, var::pond_animals_coo, kSpot[i][0], Element(i, 0));
        Set(self, var::pond_animals_coo, kSpot[i][1], Element(i, 1));
    }
    frame.Line(3);
    MoveToSpot(self, other);
    frame.Line(4);
    Set(self, var::delta_image_speed, kImageSpeed);
    frame.Line(5);
    Set(self, var::sprite_index, Look(self, other));
    frame.Line(6);
    Set(self, var::image_index, 0);
    return result;
}

ScriptValue* tsl_Script_PondAnimalsEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace pond_animals;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    MoveToSpot(self, other);
    frame.Line(2);
    Set(self, var::sprite_index, Look(self, other));
    frame.Line(3);
    Set(self, var::image_index, 0);
    frame.Line(4);
    // A hidden cycle still runs its animation, so its end brings the next one.
    Set(self, var::visible, BuiltinReal(self, other, builtin::choose, 1.0, 0.0));
    return result;
}
