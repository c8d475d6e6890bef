// A scrap of a broken dried-out lake plant. Its plant names its look (type)
// only after the scrap's Create, so the scrap shows itself, in a sprite of
// that look, on its first unpaused step and starts hopping on the next.
#include "game/GameMediaRefs.h"
#include "game/environments/Breakable.h"

ScriptValue* tsl_Script_DriedOutLakePlantPartCreate(CInstance* self, CInstance* other, ScriptValue* result,
                                                    int, ScriptValue**) {
    result->SetReal(0.0);
    breakable::PartCreate(self, other, "tsl_Script_DriedOutLakePlantPartCreate", nullptr);
    return result;
}

ScriptValue* tsl_Script_DriedOutLakePlantPart(CInstance* self, CInstance* other, ScriptValue* result,
                                              int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (!Eq(Get(self, var::first_time), 1)) {
        breakable::PartStep(self, other, "tsl_Script_DriedOutLakePlantPart");
        return result;
    }
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    Set(self, var::first_time, 0);
    Set(self, var::visible, 1);
    const double type = Get(self, var::type);
    double sprite;
    if (Eq(type, 1))
        sprite = BuiltinReal(self, other, builtin::choose, 294, 295, 296, 297, 298);
    else if (Eq(type, 2))
        sprite = BuiltinReal(self, other, builtin::choose, 297, 298);
    else
        sprite = BuiltinReal(self, other, builtin::choose, game::sprite::s_driedoutlake_plant_part_dust_lake_1,
                             game::sprite::s_driedoutlake_plant_part_dust_lake_2,
                             game::sprite::s_driedoutlake_plant_part_dust_lake_3);
    Set(self, var::sprite_index, sprite);
    return result;
}
