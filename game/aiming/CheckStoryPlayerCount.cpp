// How many of the join menu's four slots are taken: outside tournaments the
// menu lets a player in only while fewer than two are.
#include "game/common/GameScript.h"
#include "game/common/MenuScene.h"

ScriptValue* tsl_Script_CheckStoryPlayerCount(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    double n = 0;
    frame.Line(2);
    CInstance* generator = menuscene::Generator();
    for (int32_t j = 0; j < menuscene::kMenuPlayers; ++j)
        if (menuscene::FigureActive(menuscene::MenuPlayer(generator, j))) n += 1;
    frame.Line(3);
    result->SetReal(n);
    return result;
}
