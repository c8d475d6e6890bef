// The object runtime's own-property cells: where the ordinary routines find
// the cell of a name. Shared by the object model and the own-property
// routines so that the common read inlines into both.
#pragma once

#include <cstdint>

#include "engine/code/VariableNames.h"
#include "engine/object/ScriptObject.h"

// The cell an existing slot id names, by the rule compiled code uses (array
// element when the array holds the id, else the map cell); null when absent.
inline ScriptValue* JS_FindOwnCell(ZNObjectBase* object, int32_t id) {
    if (id < 0) return nullptr;
    if (object->slots && static_cast<uint32_t>(id) < static_cast<uint32_t>(object->ArrayLength()))
        return &object->slots[id];
    if (!object->slotMap) return nullptr;
    return object->slotMap->Lookup(id);
}

// The own cell of a name, or null. Looking up registers no name: a name
// nobody stored has no id.
inline ScriptValue* JS_FindOwnCellByName(ZNObjectBase* object, const char* name) {
    return JS_FindOwnCell(object, Variable_FindSlotIndex(object, name));
}
