// The weapon ids: every weapon's id put in the variable of its name on the
// instance that runs it, for that instance's code to compare weapons by name.
#include "game/weapons/WeaponTable.h"

ScriptValue* tsl_Script_GunsVarList(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    for (const weapons::Weapon& w : weapons::kWeapons) script::Set(self, *w.name, w.id);
    return result;
}
