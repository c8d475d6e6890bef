// A glowing wall plant of the dungeon: it lays its glow over itself and keeps
// its swarm of bugs about a point just right of its origin.
#include "game/environments/DungeonGlowingPlant.h"

#include "game/GameMediaRefs.h"

namespace glowing_plant {
// Where a wall plant's bugs gather.
inline double WallCentreX(CInstance* self) { return script::Get(self, var::x) + 8; }
}  // namespace glowing_plant

ScriptValue* tsl_Script_GlowingPlantCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    using namespace glowing_plant;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(3);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const int32_t glow = Create(self, other, x, y, Get(self, var::depth) - 1, kGlow);
    frame.Line(4);
    const double sprite = Get(self, var::sprite_index);
    const bool first = Eq(sprite, game::sprite::s_dungeon_walls_glowing_plant_00),
               second = Eq(sprite, game::sprite::s_dungeon_walls_glowing_plant_01);
    SetOf(glow, var::sprite_index,
          first    ? game::sprite::s_dungeon_glowing_plant_lamplight
          : second ? game::sprite::s_dungeon_glowing_plant_lamplight_2
                   : game::sprite::s_dungeon_glowing_plant_lamplight_3);
    Set(self, var::plant_color, first || second ? 0 : 1);
    frame.Line(5);
    Set(self, var::bugs, 0);
    frame.Line(6);
    SendSwarm(self, other, WallCentreX(self), y);
    return result;
}

ScriptValue* tsl_Script_GlowingPlant(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace glowing_plant;
    Frame frame(__func__);
    result->SetReal(0.0);
    Step(self, other, frame, WallCentreX(self), Get(self, var::y));
    return result;
}

