// The patch of floor a dungeon boss tail breaks open: it opens, lets the
// tail rise, follows its frames and, once the tail has sunk, closes and goes.
#include "game/bosses/DungeonBossPieces.h"

ScriptValue* tsl_Script_DungeonBossTailGroundCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, game::var::delta_image_speed, 0.07);
    Set(self, game::var::owner, -4);
    return result;
}

ScriptValue* tsl_Script_DungeonBossTailGroundEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss_pieces;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double sprite = Get(self, var::sprite_index);
    if (Eq(sprite, kOpening)) {
        // Open: the tail shows and starts to rise.
        Anim(self, kOpenRising, 0);
        const int32_t owner = int32_t(Get(self, var::owner));
        SetOf(owner, var::visible, 1);
        SetOf(owner, var::delta_image_speed, 0.2);
    } else if (Eq(sprite, kClosing)) {
        frame.Line(2);
        effect_common::Destroy(self, other);
    }
    return result;
}
