// The standing in-game sprite of a player slot's hero, for the result
// screens: the slot's player's skin through the hero sprite table.
#include "game/CombatCalls.h"
#include "game/HudCalls.h"
#include "game/hud/SlotPlayer.h"

ScriptValue* tsl_Script_UISkin(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args) {
    const hud::UISkinParams params(argc, args);
    using namespace script;
    Frame frame(__func__);
    frame.Line(1);
    result->SetReal(0.0);
    double id = -1;
    frame.Line(2);
    if (!hud::SlotPlayer(params.slot(), id)) return result;
    frame.Line(3);
    Value skin, sprite;
    ReadOf(int32_t(id), game::var::skin.slot, *skin);
    combat::ReturnIngameCharSprite(self, other, sprite, {.hero = skin, .kind = 0.0});
    result->Free();
    result->InitUnset();
    result->CopyFrom(*sprite);
    return result;
}
