// Shared steps of the element built-ins.
#include "engine/room/ElementBuiltinSupport.h"

#include <cstdio>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/ErrorReport.h"

namespace element_builtins {

// Checks argument counts and turns script arguments into the layers and elements that the element
// built-ins work on. CountIs only reports a wrong count and lets the script go on, so a caller
// must return on false before it reads args. The look-ups answer null when there is no room.
bool CountIs(int argc, int expected, const char* name, const char* text) {
    if (argc == expected) return true;
    if (text) {
        Error_ShowMessage(text, false);
    } else {
        char message[160];
        std::snprintf(message, sizeof message, "%s() - wrong number of arguments", name);
        Error_ShowMessage(message, false);
    }
    return false;
}

RoomLayer* ArgLayer(Room* room, const ScriptValue* args, int n) {
    if (!room) return nullptr;
    if (args[n].Kind() == kKindString) return Room_FindLayerByName(room, Arg_GetString(args, n));
    return Room_FindLayerById(room, Arg_GetInt32(args, n));
}

LayerElement* ArgElement(Room* room, const ScriptValue* args, int n, int32_t kind, RoomLayer** outLayer) {
    if (!room) return nullptr;
    LayerElement* element = Room_FindElementById(room, Arg_GetInt32(args, n), outLayer);
    // ArgElementOf casts this result to the element type without a test, so the kind check here is
    // what makes that cast valid.
    return element && element->kind == kind ? element : nullptr;
}

void DestroyElementArg(Room* room, const ScriptValue* args) {
    if (!room) return;
    // Elements of every kind; instances on the layer stay alive.
    Room_DeleteElement(room, Arg_GetInt32(args, 0), true, false);
}

}  // namespace element_builtins
