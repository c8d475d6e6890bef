// o_MainController's creation: the start-up of the game logic. After the
// parent's Create it gives the run, settings, layout and pool state their
// first values phase by phase (each overwrites what the parent set), then
// the rest of the creation reads the save file and applies the options.
#include "game/common/GameFiles.h"
#include "game/common/GameScript.h"
#include "game/controller/ControllerCreate.h"
#include "game/controller/ControllerCreateLate.h"

ScriptValue* tsl_Script_MainControllerCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    gamefiles::ClearStartStop();
    frame.Line(3);
    {
        script::Value r;
        script::Builtin(self, other, r, game::builtin::event_inherited);
    }
    controller::CreateRunDefaults(self, other, frame);         // lines 4 to 109
    controller::CreateLanguage(self, other, frame);            // lines 110 to 138
    controller::CreateFontsAndLayout(self, other, frame);      // lines 140 to 247
    controller::CreateLimitsAndState(self, other, frame);      // lines 250 to 381
    controller::CreateCharactersAndItems(self, other, frame);  // lines 382 to 430
    controller::CreateMenuDefaults(self, other, frame);        // lines 432 to 514
    controller::CreateLogCounts(self, other, frame);           // lines 515 to 630
    controller::CreatePools(self, other, frame);               // lines 631 to 657: the English texts, then the pools
    // Without its texts the game cannot run: the start stops where they were missed.
    if (gamefiles::StartStopped()) return result;
    controller::CreateMapsAndSlots(self, other, frame);        // lines 658 to 724
    controller::CreateControllerLayouts(self, other, frame);   // lines 726 to 838
    controller::CreateLoadingAndCamera(self, other, frame);    // lines 839 to 925: ends in the first state, 1209
    const double unlockedAreas = controller::LoadSaveFile(self, other, frame);  // from line 926
    controller::CompleteCreation(self, other, frame, unlockedAreas);
    return result;
}
