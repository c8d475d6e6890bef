// The player's Create in its steps' order: later steps read what earlier
// ones set. The hero, the gun and ability, and the attachments are sections
// of their own (PlayerParts.h).
#include "game/player/PlayerParts.h"

ScriptValue* tsl_Script_PlayerCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace player;
    Frame frame("tsl_Script_PlayerCreate");
    result->SetReal(0.0);
    CreateLocals c;
    c.story = !Eq(GetGlobal(game::var::t_on), 1);
    frame.Line(6);
    CreateSpeeds(self, other, c);
    frame.Line(7);
    CreateLives(self, other, c);
    frame.Line(10);
    CreateSkin(self, other, c);
    frame.Line(11);
    CreateHeroLevelEffects(self, other, c);
    frame.Line(13);
    CreatePad(self, other, c);
    frame.Line(14);
    CreateAutoaim(self, other, c);
    frame.Line(15);
    CreateAbility(self, other, c);
    frame.Line(16);
    CreateHeroPassives(self, other, c);
    frame.Line(17);
    CreateFireDir(self, other, c);
    frame.Line(18);
    CreateGun(self, other, c);
    frame.Line(19);
    CreateAttachments(self, other, c);
    frame.Line(21);
    CreateCrosshair(self, other, c);
    frame.Line(24);
    HideInStory(self, other, c);
    frame.Line(26);
    CreateMouseCrosshair(self, other, c);
    return result;
}
