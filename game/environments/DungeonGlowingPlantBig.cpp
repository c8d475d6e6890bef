// A big block of the dungeon grown with glowing plants: its swarm gathers
// about a point its sprite decides; it lays no glow.
#include "game/GameMediaRefs.h"
#include "game/environments/DungeonGlowingPlant.h"

ScriptValue* tsl_Script_GlowingPlantBigCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    using namespace glowing_plant;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(3);
    const double sprite = Get(self, var::sprite_index);
    const double x = Get(self, var::x), y = Get(self, var::y);
    struct Centre {
        double color, dx, dy;
    };
    // A block at (100, 50) with the first sprite gets colour 0 and centre (112, 49); an unlisted
    // sprite falls through to colour 1 and (113, 51).
    const Centre c = Eq(sprite, game::sprite::s_dungeon_big_2x2_01_2)   ? Centre{0, 12, -1}
                     : Eq(sprite, game::sprite::s_dungeon_big_2x2_03_2) ? Centre{0, 18, 4}
                                                                        : Centre{1, 13, 1};
    // Set before the swarm goes out, since SendBug reads it to pick the warm or cold bug.
    Set(self, var::plant_color, c.color);
    Set(self, var::start_x, x + c.dx);
    Set(self, var::start_y, y + c.dy);
    frame.Line(4);
    // Counts bugs owed, not bugs alive: the first six are sent directly, and each one that fades
    // out adds 1.
    Set(self, var::bugs, 0);
    frame.Line(5);
    SendSwarm(self, other, x + c.dx, y + c.dy);
    return result;
}

ScriptValue* tsl_Script_GlowingPlantBig(CInstance* self, CInstance* other, ScriptValue* result, int,
                                        ScriptValue**) {
    using namespace script;
    using namespace glowing_plant;
    Frame frame(__func__);
    result->SetReal(0.0);
    // The centre stored at creation is reused, so replacements gather where the first swarm did.
    // Three owed bugs take three unpaused steps.
    Step(self, other, frame, Get(self, var::start_x), Get(self, var::start_y));
    return result;
}
