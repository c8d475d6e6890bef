// o_doors_hidden_rock, one piece of a hidden door's burst rock.
#include "game/LevelFeaturesCalls.h"
#include "game/common/GameScript.h"

// Passes the Create and Step events of a rock piece on to the level_features functions that do the
// work, handing over both instances unchanged.
void tsl_Object_o_doors_hidden_rock_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    level_features::DoorsHiddenRockCreate(self, other);
}

void tsl_Object_o_doors_hidden_rock_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(2);
    level_features::DoorsHiddenRock(self, other);
}
