// The layer built-ins. Each puts its start value into the result, checks its
// argument count (a wrong count is shown without ending the run), finds the
// target room and then its layer or element; a missing layer or element is a
// debug-console line or nothing, and the result keeps its start value.
#include "engine/room/LayerBuiltins.h"

#include <cstdio>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/VariableAccess.h"
#include "engine/room/LayerElements.h"
#include "engine/room/Layers.h"
#include "engine/room/Tilemaps.h"

namespace {

using Args = ScriptValue*;

// Bound on both sides for layer_force_draw_depth: a request of 20000 is stored as 16000 and one of
// -20000 as -16000.
constexpr int32_t kForcedDepthLimit = 16000;
// Start value of layer_instance_get_instance alone. The other lookups here that return an id start
// at -1, so a caller has to test for a different number.
constexpr double kNoInstance = -4.0;

// A false return means the caller must stop before it reads args, because entries past argc may
// not be there. The message has already been shown by then, so callers add nothing.
bool CountIs(int argc, int wanted, const char* message) {
    if (argc == wanted) return true;
    Error_ShowMessage(message, false);
    return false;
}

// The text goes through "%s", so a percent sign in it is printed and not taken as a format.
// Callers supply the line break. Returning void lets them write "return Say(...)" as their last
// step.
void Say(const char* text) { Console_Debug()->Output("%s", text); }

// A layer given as a name (string argument, any case) or an id (anything else).
RoomLayer* ArgLayer(Room* room, const ScriptValue* args, int n) {
    // The kind of the argument decides, not its content: the string "12" is looked up as a layer
    // name, while the number 12 is looked up as an id. Callers test for null when nothing matches.
    if (args[n].Kind() == kKindString) return Room_FindLayerByName(room, args[n].GetStringText());
    return Room_FindLayerById(room, Arg_GetInt32(args, n));
}

// A new one-row array of the numbers; an empty array for none.
template <typename Each>
void ResultNumbers(ScriptValue& result, int32_t count, Each each) {
    // The old content is released before flags and kind are overwritten, while the value still
    // describes what it holds. Callers may therefore pass a result that already carries their
    // start value.
    result.Free();
    result.flags = 0;
    result.kind = kKindArray;
    result.arr = ScriptArray_Create(&result);
    // ScriptArray_GrowTo takes the last index, not a length: a count of 3 grows row 0 to index 2.
    // A count of zero leaves here, so index -1 is never asked for, and the result stays an array
    // without entries. A failed growth ends the same way.
    if (!result.arr || count <= 0 || !ScriptArray_GrowTo(result.arr, 0, count - 1)) return;
    ScriptValue* row = result.arr->rows[0].values;
    // Calls each once per index, in rising order. The list built-ins depend on this, since their
    // callbacks ignore the index and step a captured cursor forward on every call.
    for (int32_t i = 0; i < count; ++i) row[i].SetReal(each(i));
}

// Wraps one number as a one-entry array, so that layer_get_id_at_depth gives an array on its
// failure paths too and a script can read entry 0 without checking the type first.
void ResultSingle(ScriptValue& result, double value) {
    ResultNumbers(result, 1, [value](int32_t) { return value; });
}

// ---------------------------------------------------------------------------
// Finding layers

void F_LayerGetId(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    // Set before any check, so that each early return below leaves -1 as the answer.
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, "layer_get_id() - wrong number of arguments")) return;
    Room* room = Layer_TargetRoom();
    if (!room) return;
    // The argument is read as a string here and does not go through ArgLayer, so a numeric id is
    // not looked up as an id.
    if (RoomLayer* layer = Room_FindLayerByName(room, Arg_GetString(args, 0))) result.SetReal(layer->id);
}

// Walks the layer list twice: once to count the matches, so the array can be sized in one go, and
// once to fill it. Failures and "no such depth" give the array [-1], not a plain number.
void F_LayerGetIdAtDepth(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 1, "layer_get_id_at_depth() - takes a single argument")) return ResultSingle(result, -1.0);
    Room* room = Layer_TargetRoom();
    if (!room) return ResultSingle(result, -1.0);
    const int32_t depth = Arg_GetInt32(args, 0);
    // Dynamic layers are left out even when their depth fits. With layers at depth 100, 100
    // (dynamic), 50 and 100, a request for 100 yields two ids. Both walks must use this same test.
    auto matches = [depth](const RoomLayer* l) { return !l->dynamic && l->depth == depth; };
    int32_t count = 0;
    for (RoomLayer* l = room->layers.first; l; l = l->next)
        if (matches(l)) ++count;
    if (count == 0) return ResultSingle(result, -1.0);
    RoomLayer* at = room->layers.first;
    // The cursor search has no end-of-list check. It needs none, because the callback runs exactly
    // count times and the first walk saw that many matches. Changing the list or the test between
    // the walks would break this.
    ResultNumbers(result, count, [&](int32_t) {
        while (!matches(at)) at = at->next;
        // The id is taken before the cursor moves on, so the next call starts its search behind
        // the layer just reported.
        const int32_t id = at->id;
        at = at->next;
        return double(id);
    });
}

void F_LayerGetDepth(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, "layer_get_depth() - wrong number of arguments")) return;
    Room* room = Layer_TargetRoom();
    if (!room) return;
    if (RoomLayer* layer = ArgLayer(room, args, 0))
        result.SetReal(layer->depth);
    else
        Say("layer_get_depth() - layer not found in current room\n");
}

void F_LayerExists(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 1, "layer_exists() - wrong number of arguments")) return;
    Room* room = Layer_TargetRoom();
    // A missing room and a missing layer both answer 0, without a console line, since absence is a
    // normal answer to this question.
    if (room && ArgLayer(room, args, 0)) result.SetReal(1.0);
}

// Same count-then-fill scheme as layer_get_id_at_depth, with the dynamic flag as the only filter.
// Without a target room the result is the plain number -1; a room holding only dynamic layers
// gives an empty array instead.
void F_LayerGetAll(ScriptValue& result, CInstance*, CInstance*, int argc, Args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 0, "layer_get_all() - doesn't take any arguments")) return;
    Room* room = Layer_TargetRoom();
    if (!room) return;
    int32_t count = 0;
    for (RoomLayer* l = room->layers.first; l; l = l->next)
        if (!l->dynamic) ++count;
    RoomLayer* at = room->layers.first;
    // The skip loop cannot run off the list, because it is called once for each non-dynamic layer
    // counted above.
    ResultNumbers(result, count, [&](int32_t) {
        while (at->dynamic) at = at->next;
        const int32_t id = at->id;
        at = at->next;
        return double(id);
    });
}

void F_LayerGetAllElements(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, "layer_get_all_elements() - takes one argument")) return;
    Room* room = Layer_TargetRoom();
    if (!room) return;
    RoomLayer* layer = ArgLayer(room, args, 0);
    // Leaves the result as the number -1. A layer that exists but has no elements gives an empty
    // array, so the two cases can be told apart.
    if (!layer) return Say("layer_get_all_elements() - can't find specified layer\n");
    LayerElement* at = layer->elements.first;
    int32_t count = 0;
    for (LayerElement* e = at; e; e = e->next) ++count;
    // Nothing is filtered here, so count equals the length of the list and the cursor is non-null
    // at every call. It becomes null only after the last id has been read.
    ResultNumbers(result, count, [&](int32_t) {
        const int32_t id = at->id;
        at = at->next;
        return double(id);
    });
}

void F_LayerGetName(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, "layer_get_name() - takes a layer name or ID")) return;
    Room* room = Layer_TargetRoom();
    if (!room) return;
    // A layer can have a null name, which is replaced here so that SetString gets a real string.
    // The number -1 remains the sign that no layer was found.
    if (RoomLayer* layer = ArgLayer(room, args, 0)) result.SetString(layer->name ? layer->name : "");
}

// ---------------------------------------------------------------------------
// Creating and destroying

void F_LayerCreate(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    // One argument is enough, so this tests for a minimum where most of the others go through
    // CountIs for an exact count. Arguments after the second are ignored.
    if (argc < 1) {
        Error_ShowMessage("layer_create() - must have at least 1 argument", false);
        return;
    }
    Room* room = Layer_TargetRoom();
    if (!room) return;
    const int32_t depth = Arg_GetInt32(args, 0);
    // args[1] is read only when it was passed. Otherwise null goes in as the name, and the name is
    // made further down.
    RoomLayer* layer = Layer_Create(room, depth, argc > 1 ? Arg_GetString(args, 1) : nullptr);
    if (!layer) {
        Error_ShowMessage("layer_create() - can't create layer", false);
        return;
    }
    // The default name contains the layer's id, which is known only once the layer exists, so it
    // is set afterwards. An id of 26 gives "_layer_1a".
    if (argc < 2) {
        // Sixteen bytes is an exact fit: seven characters for "_layer_", up to eight hex digits
        // for a 32-bit id and the closing zero. A longer prefix needs a larger buffer, or snprintf
        // cuts the id short.
        char name[16];
        std::snprintf(name, sizeof name, "%s_%x", "_layer", static_cast<unsigned>(layer->id));
        Layer_SetName(layer, name);
    }
    result.SetReal(layer->id);
}

// The result is -1 after a successful destruction as well, so a script cannot read success from
// it. Only the console line tells of a missing layer.
void F_LayerDestroy(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, "layer_destroy() - wrong number of arguments")) return;
    Room* room = Layer_TargetRoom();
    if (!room) return;
    if (RoomLayer* layer = ArgLayer(room, args, 0))
        Layer_Destroy(room, layer->id);
    else
        Say("layer_destroy() - layer not found in current room\n");
}

void F_LayerDestroyInstances(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, "layer_destroy_instances() - takes one argument")) return;
    Room* room = Layer_TargetRoom();
    if (!room) return;
    RoomLayer* layer = ArgLayer(room, args, 0);
    if (!layer) return Say("layer_destroy_instances() - can't find specified layer\n");
    // The Destroy events run inside the deletes and may change this layer (or
    // destroy it), so each round starts again from the front of the list.
    const int32_t layerId = layer->id;
    for (;;) {
        // The id was saved beforehand so that this test does not have to read the layer, which may
        // be gone by now. The pointer is only compared; it is followed again only after the room
        // has confirmed that the same layer is still there.
        if (Room_FindLayerById(room, layerId) != layer) return;
        // Elements of other kinds are passed over and stay. For a list of background, instance A,
        // instance B, the rounds delete A, then B, and the third finds no instance and returns. An
        // instance that a Destroy event adds to this layer is picked up by a later round.
        LayerElement* e = layer->elements.first;
        while (e && e->kind != kLayerElementInstance) e = e->next;
        if (!e) return;
        LayerElement_Delete(room, layer, e, true);
    }
}

// ---------------------------------------------------------------------------
// Instances

void F_LayerAddInstance(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 2, "layer_add_instance() - wrong number of arguments")) return;
    Room* room = Layer_TargetRoom();
    if (!room) return;
    RoomLayer* layer = ArgLayer(room, args, 0);
    if (!layer) {
        Error_ShowMessage("layer_add_instance() - could not find specified layer in current room", false);
        return;
    }
    const int32_t id = Arg_GetInt32(args, 1);
    // Instance_FindById is used for the running room only. For another room the id is not checked
    // against any instance.
    if (room == CurrentRoom) {
        CInstance* instance = Instance_FindById(id);
        if (!instance) {
            Error_ShowMessage("layer_add_instance() - could not find specified instance", false);
            return;
        }
        // Taken off its old layer first, so that the instance does not end up listed on two
        // layers.
        Layer_RemoveInstance(room, instance);
        Layer_AddInstanceToLayer(room, layer, instance);
        return;
    }
    // Another room: its instances do not exist yet, so the id is recorded and
    // bound when that room starts.
    const int32_t recorded = Room_FindInstanceLayerId(room, id);
    // -1 means that no layer of that room has the id recorded yet. An older record is dropped
    // before the new one is linked, which keeps the id from being recorded twice, even when it is
    // moved to the layer it was already on.
    if (recorded != -1) Room_RemoveInstanceIdFromLayer(room, Room_FindLayerById(room, recorded), id);
    InstanceElement* element = InstanceElement_Alloc();
    if (!element) return;
    element->instanceId = id;
    // The element gets an id of its own, separate from the instance id. This is the number that
    // the element built-ins and layer_instance_get_instance expect.
    element->id = LayerElement_NextId();
    Layer_LinkElement(room, layer, element, false);
}

// Answers 1 when the instance or object is on the layer and -1 otherwise. There is no 0, so a
// script that tests for "not zero" would take the negative answer as a yes.
void F_LayerHasInstance(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 2, "layer_has_instance() - wrong number of arguments")) return;
    Room* room = Layer_TargetRoom();
    if (!room) return;
    RoomLayer* layer = ArgLayer(room, args, 0);
    if (!layer) return Say("layer_has_instance() - could not find specified layer in current room\n");
    const int32_t value = Arg_GetInt32(args, 1);
    // One parameter serves two number ranges: values below kFirstInstanceId are object indices,
    // the rest are instance ids. An object is searched for among the layer's elements, an instance
    // is looked up directly.
    if (value < kFirstInstanceId) {
        for (LayerElement* e = layer->elements.first; e; e = e->next) {
            // The kind must be tested before the cast, since the list mixes element types and only
            // this kind is an InstanceElement.
            if (e->kind != kLayerElementInstance) continue;
            const CInstance* instance = static_cast<InstanceElement*>(e)->instance;
            // An element may hold just an instance id with no instance bound to it. Such an
            // element cannot be matched by object.
            if (!instance) continue;
            // Counts descendants as well: if object 5 inherits from object 3, an instance of 5
            // answers a question about 3. The direct comparison comes first and also covers an
            // instance without an objectDef.
            if (instance->objectIndex == value ||
                (instance->objectDef && instance->objectDef->InheritsFrom(value))) {
                result.SetReal(1.0);
                return;
            }
        }
        return;
    }
    const CInstance* instance = Instance_FindById(value);
    if (!instance) return Say("layer_has_instance() - could not find specified instance\n");
    // Reads the instance's own record instead of walking the layer. layerId is considered only
    // while the kInstanceOnLayer flag is set, so both parts of the test are needed.
    if ((instance->instanceFlags & kInstanceOnLayer) && instance->layerId == layer->id) result.SetReal(1.0);
}

void F_LayerInstanceGetInstance(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(kNoInstance);
    if (!CountIs(argc, 1, "layer_instance_get_instance() - wrong number of arguments")) return;
    Room* room = Layer_TargetRoom();
    if (!room) return;
    // Expects an element id, as returned by layer_get_all_elements, not an instance id.
    LayerElement* e = Room_FindElementById(room, Arg_GetInt32(args, 0));
    // The id is read from the element and not through its instance pointer, so this also works for
    // an element that layer_add_instance recorded for a room that is not running.
    if (e && e->kind == kLayerElementInstance) result.SetReal(static_cast<InstanceElement*>(e)->instanceId);
}

void F_InstanceActivateLayer(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 1, "instance_activate_layer() - wrong number of arguments")) return;
    Room* room = Layer_TargetRoom();
    if (!room) return;
    // A missing layer is passed over without a message, and the result is 0 whether or not
    // anything was activated.
    if (RoomLayer* layer = ArgLayer(room, args, 0)) Layer_ActivateInstances(layer);
}

void F_InstanceDeactivateLayer(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(0.0);
    if (!CountIs(argc, 1, "instance_deactivate_layer() - wrong number of arguments")) return;
    Room* room = Layer_TargetRoom();
    if (!room) return;
    if (RoomLayer* layer = ArgLayer(room, args, 0)) Layer_DeactivateInstances(layer);
}

// ---------------------------------------------------------------------------
// Layer fields

// The layer of argument 0 in the target room after the count check; null
// (the result at its start value) when there is none.
RoomLayer* CountedLayer(ScriptValue& result, double start, int argc, int wanted, const char* countMessage, Args args,
                        const char* notFound = nullptr) {
    // Written before the checks, so callers need only act on a non-null layer and can leave the
    // result alone otherwise. Setters pass -1 and keep it even on success; getters overwrite it.
    result.SetReal(start);
    if (!CountIs(argc, wanted, countMessage)) return nullptr;
    Room* room = Layer_TargetRoom();
    if (!room) return nullptr;
    RoomLayer* layer = ArgLayer(room, args, 0);
    // Without a notFound text a missing layer goes unreported. A missing room is silent in either
    // case.
    if (!layer && notFound) Say(notFound);
    return layer;
}

void F_LayerSetVisible(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (RoomLayer* l = CountedLayer(result, -1.0, argc, 2, "layer_set_visible() - wrong number of arguments", args,
                                    "layer_set_visible() - could not find specified layer in current room\n"))
        l->visible = Arg_GetBool(args, 1) ? 1 : 0;
}

// A hidden layer and a missing one both give 0; only the console line for the missing one tells
// them apart.
void F_LayerGetVisible(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (RoomLayer* l = CountedLayer(result, 0.0, argc, 1, "layer_get_visible() - wrong number of arguments", args,
                                    "layer_get_visible() - could not find specified layer in current room\n"))
        result.SetReal(l->visible ? 1.0 : 0.0);
}

void F_LayerX(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (RoomLayer* l = CountedLayer(result, -1.0, argc, 2, "layer_x() - wrong number of arguments", args))
        l->x = Arg_GetFloat(args, 1);
}

void F_LayerY(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (RoomLayer* l = CountedLayer(result, -1.0, argc, 2, "layer_y() - wrong number of arguments", args))
        l->y = Arg_GetFloat(args, 1);
}

// The answer 0 can mean a layer at x 0 or no layer at all, and nothing is printed. Scripts that
// need the difference have to ask layer_exists. The y and speed getters behave the same way.
void F_LayerGetX(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (RoomLayer* l = CountedLayer(result, 0.0, argc, 1, "layer_get_x() - wrong number of arguments", args))
        result.SetReal(l->x);
}

void F_LayerGetY(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (RoomLayer* l = CountedLayer(result, 0.0, argc, 1, "layer_get_y() - wrong number of arguments", args))
        result.SetReal(l->y);
}

void F_LayerHspeed(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (RoomLayer* l = CountedLayer(result, -1.0, argc, 2, "layer_hspeed() - wrong number of arguments", args))
        l->hspeed = Arg_GetFloat(args, 1);
}

void F_LayerVspeed(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (RoomLayer* l = CountedLayer(result, -1.0, argc, 2, "layer_vspeed() - wrong number of arguments", args))
        l->vspeed = Arg_GetFloat(args, 1);
}

void F_LayerGetHspeed(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (RoomLayer* l = CountedLayer(result, 0.0, argc, 1, "layer_get_hspeed() - wrong number of arguments", args))
        result.SetReal(l->hspeed);
}

void F_LayerGetVspeed(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (RoomLayer* l = CountedLayer(result, 0.0, argc, 1, "layer_get_vspeed() - wrong number of arguments", args))
        result.SetReal(l->vspeed);
}

void F_LayerScriptBegin(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (RoomLayer* l = CountedLayer(result, -1.0, argc, 2, "layer_script_begin() - wrong number of arguments", args)) {
        l->scriptBegin = Arg_GetInt32(args, 1);
        // -1 stands for no script. For any other value Layers_GetScriptInstance is called and its
        // return value dropped, so the call matters only for what it does. layer_script_end
        // follows the same rule.
        if (l->scriptBegin != -1) Layers_GetScriptInstance();
    }
}

void F_LayerScriptEnd(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (RoomLayer* l = CountedLayer(result, -1.0, argc, 2, "layer_script_end() - wrong number of arguments", args)) {
        l->scriptEnd = Arg_GetInt32(args, 1);
        if (l->scriptEnd != -1) Layers_GetScriptInstance();
    }
}

void F_LayerShader(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (RoomLayer* l = CountedLayer(result, -1.0, argc, 2, "layer_shader() - wrong number of arguments", args))
        l->shader = Arg_GetInt32(args, 1);
}

// The start value -1 is also the value for no script, so a missing layer reads the same as a layer
// without a begin script.
void F_LayerGetScriptBegin(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (RoomLayer* l =
            CountedLayer(result, -1.0, argc, 1, "layer_get_script_begin() - wrong number of arguments", args))
        result.SetReal(l->scriptBegin);
}

void F_LayerGetScriptEnd(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (RoomLayer* l = CountedLayer(result, -1.0, argc, 1, "layer_get_script_end() - wrong number of arguments", args))
        result.SetReal(l->scriptEnd);
}

void F_LayerGetShader(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    if (RoomLayer* l = CountedLayer(result, -1.0, argc, 1, "layer_get_shader() - wrong number of arguments", args))
        result.SetReal(l->shader);
}

// Changes the layer first and then its instances, which hold a depth of their own. The two have to
// agree by the time the queued depth changes are handled.
void F_LayerDepth(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 2, "layer_depth() - wrong number of parameters")) return;
    Room* room = Layer_TargetRoom();
    if (!room) return;
    RoomLayer* layer = ArgLayer(room, args, 0);
    if (!layer) return Say("layer_depth() - can't find specified layer\n");
    const int32_t depth = Arg_GetInt32(args, 1);
    // With an unchanged depth nothing is touched or queued, so repeating the call with the same
    // value costs only the lookup.
    if (depth == layer->depth) return;
    Layer_SetDepth(room, layer, depth, false);
    // The instances follow their layer; the queued change then finds each
    // instance at its layer's depth and leaves it there.
    for (LayerElement* e = layer->elements.first; e; e = e->next) {
        if (e->kind != kLayerElementInstance) continue;
        CInstance* instance = static_cast<InstanceElement*>(e)->instance;
        if (!instance) continue;
        instance->depth = static_cast<float>(depth);
        // An instance is queued once, however often its layer moves. Going from 100 to 200 and
        // then to 300 before the queue is handled leaves one entry, with the instance's depth at
        // 300.
        if (!DepthChangeList.Contains(instance)) DepthChangeList.Add(instance);
    }
}

// ---------------------------------------------------------------------------
// Elements

// The element of argument 0 with its layer, or null after the element
// built-ins' console lines.
LayerElement* CountedElement(ScriptValue& result, int argc, int wanted, const char* countMessage, const char* name,
                             Args args, Room** outRoom, RoomLayer** outLayer) {
    // Common start of the element built-ins. Unlike CountedLayer it reports a missing room too,
    // and it builds its lines from the name passed in.
    result.SetReal(-1.0);
    if (!CountIs(argc, wanted, countMessage)) return nullptr;
    Room* room = Layer_TargetRoom();
    if (!room) {
        Console_Debug()->Output("%s() - room is invalid\n", name);
        return nullptr;
    }
    // The search also fills in the layer that holds the element. On the earlier returns neither
    // out parameter is written, so callers set both to null beforehand.
    LayerElement* e = Room_FindElementById(room, Arg_GetInt32(args, 0), outLayer);
    if (!e) Console_Debug()->Output("%s() - can't find specified element\n", name);
    *outRoom = room;
    return e;
}

void F_LayerGetElementLayer(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    Room* room = nullptr;
    RoomLayer* layer = nullptr;
    if (!CountedElement(result, argc, 1, "layer_get_element_layer() - takes a single parameter",
                        "layer_get_element_layer", args, &room, &layer))
        return;
    // The element was found but came without a layer, which is a separate case from the unknown
    // element already reported by CountedElement.
    if (!layer) return Say("layer_get_element_layer() - element is not on a valid layer\n");
    result.SetReal(layer->id);
}

void F_LayerGetElementType(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    Room* room = nullptr;
    RoomLayer* layer = nullptr;
    // room and layer are here only because CountedElement writes through both pointers; the kind
    // comes from the element itself.
    if (LayerElement* e = CountedElement(result, argc, 1, "layer_get_element_type() - takes a single parameter",
                                         "layer_get_element_type", args, &room, &layer))
        result.SetReal(e->kind);
}

void F_LayerElementMove(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    Room* room = nullptr;
    RoomLayer* from = nullptr;
    LayerElement* e = CountedElement(result, argc, 2, "layer_element_move() - takes two parameters",
                                     "layer_element_move", args, &room, &from);
    if (!e) return;
    // The target is taken as an id only; a layer name is not looked up here, unlike in the
    // built-ins that use ArgLayer.
    RoomLayer* to = Room_FindLayerById(room, Arg_GetInt32(args, 1));
    if (!to) return Say("layer_element_move() - can't find target layer\n");
    Layer_MoveElement(room, e, to);
}

// ---------------------------------------------------------------------------
// Target room and forced depth

void F_LayerSetTargetRoom(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    // Any count is accepted; without an argument there is nothing to set.
    if (argc < 1) return;
    // Stored without a check that such a room exists. The setting is shared state: the other
    // built-ins obtain their room from Layer_TargetRoom at the start of each call, so a script
    // should reset it when done.
    Layers_TargetRoomIndex = Arg_GetInt32(args, 0);
}

void F_LayerGetTargetRoom(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(Layers_TargetRoomIndex);
}

// -1 is the value for no chosen target, and layer_get_target_room returns it as it stands.
void F_LayerResetTargetRoom(ScriptValue&, CInstance*, CInstance*, int, Args) { Layers_TargetRoomIndex = -1; }

// Both values are stored on each call, so switching the forcing off still replaces the remembered
// depth with the second argument.
void F_LayerForceDrawDepth(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (!CountIs(argc, 2, "layer_force_draw_depth() - takes two parameters")) return;
    Layers_ForceDrawDepth = Arg_GetBool(args, 0);
    int32_t depth = Arg_GetInt32(args, 1);
    // Limited while still an integer. Whole numbers up to 16000 in size are exact in a float, so
    // layer_get_forced_depth returns precisely what was stored.
    if (depth < -kForcedDepthLimit) depth = -kForcedDepthLimit;
    if (depth > kForcedDepthLimit) depth = kForcedDepthLimit;
    Layers_ForcedDrawDepth = static_cast<float>(depth);
}

void F_LayerIsDrawDepthForced(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(Layers_ForceDrawDepth ? 1.0 : 0.0);
}

// Gives the stored depth even while forcing is off; layer_is_draw_depth_forced tells whether it is
// in use.
void F_LayerGetForcedDepth(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(Layers_ForcedDrawDepth);
}

// Ties each script name to its function and an argument count. A new built-in cannot be reached by
// name until it has a row here. The functions still test argc themselves: layer_create is listed
// with 2 but accepts 1.
constexpr BuiltinRow kLayerBuiltins[] = {
    {"layer_get_id", F_LayerGetId, 1},
    {"layer_get_id_at_depth", F_LayerGetIdAtDepth, 1},
    {"layer_get_depth", F_LayerGetDepth, 1},
    {"layer_create", F_LayerCreate, 2},
    {"layer_destroy", F_LayerDestroy, 1},
    {"layer_destroy_instances", F_LayerDestroyInstances, 1},
    {"layer_add_instance", F_LayerAddInstance, 2},
    {"layer_has_instance", F_LayerHasInstance, 2},
    {"layer_set_visible", F_LayerSetVisible, 2},
    {"layer_get_visible", F_LayerGetVisible, 1},
    {"layer_exists", F_LayerExists, 1},
    {"layer_x", F_LayerX, 2},
    {"layer_y", F_LayerY, 2},
    {"layer_get_x", F_LayerGetX, 1},
    {"layer_get_y", F_LayerGetY, 1},
    {"layer_hspeed", F_LayerHspeed, 2},
    {"layer_vspeed", F_LayerVspeed, 2},
    {"layer_get_hspeed", F_LayerGetHspeed, 1},
    {"layer_get_vspeed", F_LayerGetVspeed, 1},
    {"layer_script_begin", F_LayerScriptBegin, 2},
    {"layer_script_end", F_LayerScriptEnd, 2},
    {"layer_shader", F_LayerShader, 2},
    {"layer_get_script_begin", F_LayerGetScriptBegin, 1},
    {"layer_get_script_end", F_LayerGetScriptEnd, 1},
    {"layer_get_shader", F_LayerGetShader, 1},
    {"layer_set_target_room", F_LayerSetTargetRoom, 1},
    {"layer_get_target_room", F_LayerGetTargetRoom, 0},
    {"layer_reset_target_room", F_LayerResetTargetRoom, 0},
    {"layer_get_all", F_LayerGetAll, 0},
    {"layer_get_all_elements", F_LayerGetAllElements, 1},
    {"layer_get_name", F_LayerGetName, 1},
    {"layer_depth", F_LayerDepth, 2},
    {"layer_get_element_layer", F_LayerGetElementLayer, 1},
    {"layer_get_element_type", F_LayerGetElementType, 1},
    {"layer_element_move", F_LayerElementMove, 2},
    {"layer_force_draw_depth", F_LayerForceDrawDepth, 2},
    {"layer_is_draw_depth_forced", F_LayerIsDrawDepthForced, 0},
    {"layer_get_forced_depth", F_LayerGetForcedDepth, 0},
    {"layer_instance_get_instance", F_LayerInstanceGetInstance, 1},
    {"instance_activate_layer", F_InstanceActivateLayer, 1},
    {"instance_deactivate_layer", F_InstanceDeactivateLayer, 1},
};

}  // namespace

// The table has static storage, so its rows stay valid after this returns. The element and tilemap
// built-ins keep tables of their own and are added by their own registrars, which makes this the
// one call needed for the whole module.
void Layers_RegisterBuiltins() {
    Function_AddRows(kLayerBuiltins);
    BackgroundElements_RegisterBuiltins();
    SpriteElements_RegisterBuiltins();
    TileElements_RegisterBuiltins();
    Tilemaps_RegisterBuiltins();
}
