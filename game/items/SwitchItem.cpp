// The catalogue script: for the id in self's item_number, writes its key,
// its single-copy flag (not for guns) and an artefact's weight onto self.
// A number that is no id writes nothing.
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/items/ItemCatalogue.h"

ScriptValue* tsl_Script_SwitchItem(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(2);
    Value number;
    Read(self, var::item_number.slot, *number);
    if (!IsNumber(*number)) return result;
    frame.Line(3);
    const items::CatalogueEntry* entry = items::CatalogueFind(number.Real());
    if (!entry) return result;
    frame.Line(4);
    Value key(entry->key);
    Write(self, var::item_type.slot, *key);
    if (!items::IsGunId(entry->id)) Set(self, var::item_single, entry->single);
    if (items::IsArtefactId(entry->id)) Set(self, var::item_weight, entry->weight);
    return result;
}
