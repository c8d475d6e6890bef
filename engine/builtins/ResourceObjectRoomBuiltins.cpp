// Resource built-ins: game object definitions and the room table's rooms.
// Readers give a fixed value for an index that names nothing; changes to a
// missing object, room, view or background slot do nothing.
#include <cstdint>

#include "engine/builtins/ResourceBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/draw/BackgroundTable.h"
#include "engine/graphics/Camera.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/ObjectInstances.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/EventObjectLists.h"
#include "engine/room/LayerElements.h"
#include "engine/room/Room.h"
#include "engine/room/RoomTable.h"
#include "engine/room/SpatialIndex.h"

namespace {

using Args = ScriptValue*;

// ===========================================================================
// Objects

ObjectDef* ArgObject(const ScriptValue* args, int n) { return Object_Get(Arg_GetInt32(args, n)); }

// Truth values reach the script as the reals 1.0 and 0.0; the object and room tests below all
// answer through here.
void ResultFlag(ScriptValue& result, bool on) { result.SetReal(on ? 1.0 : 0.0); }

// Turns the given bit on or off and leaves the other flags as they were. With flags 0b0101 and bit
// 0b0100, off gives 0b0001 and on gives 0b0101 again.
void SetFlagBit(ObjectDef* o, uint32_t bit, bool on) {
    if (on) o->flags |= bit;
    else o->flags &= ~bit;
}

void F_ObjectExists(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    ResultFlag(result, Object_IsValid(Arg_GetInt32(args, 0)));
}

void F_ObjectGetName(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    result.SetString(Object_GetName(Arg_GetInt32(args, 0)));
}

// The answer is -1 for a missing object and otherwise the stored index as it stands, so a stored
// -1 looks the same as no object. The mask and parent readers share this form.
void F_ObjectGetSprite(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const ObjectDef* o = ArgObject(args, 0);
    result.SetReal(o ? o->spriteIndex : -1);
}

void F_ObjectGetMask(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const ObjectDef* o = ArgObject(args, 0);
    result.SetReal(o ? o->maskIndex : -1);
}

void F_ObjectGetParent(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const ObjectDef* o = ArgObject(args, 0);
    result.SetReal(o ? o->parentIndex : -1);
}

// A depth of -1 is also an ordinary depth, so this result alone cannot tell a missing object from
// one at that depth; object_exists can.
void F_ObjectGetDepth(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const ObjectDef* o = ArgObject(args, 0);
    result.SetReal(o ? o->depth : -1);
}

// The flag is a template argument because a built-in has a fixed signature with no room for extra
// data: each instantiation is its own function that Function_Add can take. A missing object reads
// as 0, the same as a cleared flag.
template <uint32_t Bit>
void F_ObjectGetFlag(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const ObjectDef* o = ArgObject(args, 0);
    ResultFlag(result, o && (o->flags & Bit) != 0);
}

void F_ObjectGetPhysics(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const ObjectDef* o = ArgObject(args, 0);
    ResultFlag(result, o && o->usesPhysics);
}

// Both arguments are indices. The second is not looked up here; it goes to InheritsFrom as a plain
// number, and only a missing first object is caught before the call.
void F_ObjectIsAncestor(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const ObjectDef* o = ArgObject(args, 0);
    const int32_t ancestor = Arg_GetInt32(args, 1);
    ResultFlag(result, o && o->InheritsFrom(ancestor));
}

// Only the definition is written; no live instance is touched here. The sprite index is stored
// without a lookup, and it is converted before the object is tested, so a missing object still has
// its second argument read.
void F_ObjectSetSprite(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ObjectDef* o = ArgObject(args, 0);
    const int32_t sprite = Arg_GetInt32(args, 1);
    if (o) o->spriteIndex = sprite;
}

void F_ObjectSetMask(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ObjectDef* o = ArgObject(args, 0);
    const int32_t mask = Arg_GetInt32(args, 1);
    if (o) o->maskIndex = mask;
}

void F_ObjectSetDepth(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ObjectDef* o = ArgObject(args, 0);
    const int32_t depth = Arg_GetInt32(args, 1);
    if (o) o->depth = depth;
}

// The writing side of F_ObjectGetFlag. It also serves object_set_collisions, whose bit has no
// reader among the object built-ins.
template <uint32_t Bit>
void F_ObjectSetFlag(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    ObjectDef* o = ArgObject(args, 0);
    const bool on = Arg_GetBool(args, 1);
    if (o) SetFlagBit(o, Bit, on);
}

// The live instances of an object and of its descendants, with their
// definitions. They sit on the instance lists of every ancestor, found by
// walking parent links, so they leave those lists before a link changes and
// join the new chain's after; otherwise a list of the old chain would keep an
// instance that is later destroyed.
class FamilyInstances {
public:
    // A breadth-first walk in which m_definitions is both the result and the work queue. For a
    // root A with children B and C, and D below B, the list grows from A to A, B, C and then to A,
    // B, C, D. The root is skipped when it turns up as a child, so its instances are not collected
    // twice through a loop back to it.
    explicit FamilyInstances(ObjectDef* root) {
        Collect(root);
        int32_t visits = Object_Count() + 1;  // bounds a children graph that loops
        // m_definitionCount is read anew on each pass, so definitions that Collect appends inside
        // the body are visited in their turn. With 5 objects the visit limit is 6, one more than a
        // tree without loops can need.
        for (int32_t next = 0; next < m_definitionCount && visits > 0; ++next, --visits) {
            int cursor = 0;
            int32_t key;
            // Collect may move the m_definitions array when it grows, so the element is fetched
            // through the member on each turn. A pointer into the array kept across the loop could
            // go stale.
            while (auto* slot = m_definitions[next]->Children().Next(cursor, &key))
                if (slot->value != root) Collect(slot->value);
        }
    }
    // Only the two arrays belong to this class. The definitions and instances they point at are
    // borrowed and stay alive.
    ~FamilyInstances() {
        if (m_members) MM_FREE(m_members);
        if (m_definitions) MM_FREE(m_definitions);
    }
    // A copy would hold the same two array pointers, and both destructors would free them.
    FamilyInstances(const FamilyInstances&) = delete;
    FamilyInstances& operator=(const FamilyInstances&) = delete;

    // Works from the pairs gathered in the constructor and not from the live instance lists,
    // because those lists change as instances leave and an index into them would shift during the
    // loop.
    void Leave() {
        for (int32_t i = 0; i < m_memberCount; ++i) ObjectInstances_Leave(m_members[i].definition, m_members[i].instance);
    }
    // Puts back the same pairs that Leave took off, in the same order. The call belongs after
    // SetParent, when the parent links already describe the new chain.
    void Join() {
        for (int32_t i = 0; i < m_memberCount; ++i) ObjectInstances_Join(m_members[i].definition, m_members[i].instance);
    }

private:
    // Keeps each instance with the definition whose list it was found on, so Leave and Join get
    // the same definition without reading the instance's own objectDef.
    struct Member {
        ObjectDef* definition;
        CInstance* instance;
    };

    // Appends to a growing array whose capacity goes 16, 32, 64 and so on. The array pointer and
    // capacity are replaced only once the reallocation has succeeded, so after a failure the old
    // block is still held and the destructor frees it. Elements are moved as raw bytes, which
    // suits the pointer and the plain struct stored here; a type with its own copy or move logic
    // must not be used.
    template <typename T>
    static bool Push(T*& items, int32_t& count, int32_t& capacity, const T& value) {
        if (count == capacity) {
            const int32_t grown = capacity ? capacity * 2 : 16;
            void* block = MM_REALLOC(items, sizeof(T) * static_cast<size_t>(grown));
            if (!block) return false;
            items = static_cast<T*>(block);
            capacity = grown;
        }
        items[count++] = value;
        return true;
    }

    // Records one definition, then each instance on its list. The definition goes in first because
    // the constructor's loop finds further children through m_definitions.
    void Collect(ObjectDef* definition) {
        if (!Push(m_definitions, m_definitionCount, m_definitionCapacity, definition)) return;
        const int32_t count = ObjectInstances_Count(definition->Index());
        for (int32_t i = 0; i < count; ++i)
            Push(m_members, m_memberCount, m_memberCapacity, Member{definition, ObjectInstances_At(definition->Index(), i)});
    }

    // Both arrays start null with capacity 0, which makes the first Push allocate 16 elements; an
    // array that never received one stays null and is skipped by the destructor.
    ObjectDef** m_definitions = nullptr;
    int32_t m_definitionCount = 0;
    int32_t m_definitionCapacity = 0;
    Member* m_members = nullptr;
    int32_t m_memberCount = 0;
    int32_t m_memberCapacity = 0;
};

// Changes the parent link while no instance of the family is on a list. The family is collected
// once and used for both steps, so what leaves is exactly what joins. A parentIndex of -1 detaches
// the object.
void Relink(ObjectDef* o, int32_t parentIndex) {
    FamilyInstances family(o);
    family.Leave();
    o->SetParent(parentIndex);
    family.Join();
}

// Setting an object as its own parent, or naming a missing object, returns before anything
// changes. A missing parent or a cycle is reported and the old link stays. For example, if B's
// parent is A, making B the parent of A is refused, because B already inherits from A.
void F_ObjectSetParent(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    const int32_t index = Arg_GetInt32(args, 0);
    const int32_t parentIndex = Arg_GetInt32(args, 1);
    ObjectDef* o = Object_Get(index);
    if (index == parentIndex || !o) return;

    // The inherited events go before the link changes, so events of the old chain do not linger
    // beside those of the new one. The paths that refuse the new parent pass here too, which is
    // why the merge further down runs for them as well and restores what was removed.
    o->RemoveInheritedEvents();
    bool linked = false;
    // Every negative index means no parent and is stored in one form: -5 and -1 both relink to -1.
    if (parentIndex < 0) {
        Relink(o, -1);
        linked = true;
    } else if (const ObjectDef* parent = Object_Get(parentIndex); !parent) {
        Error_Report("Setting a non-existing parent.", false);
    } else if (parent->InheritsFrom(index)) {
        Error_Report("Creating a cycle in the parent relation.", false);
    } else {
        Relink(o, parentIndex);
        linked = true;
    }
    // The chain as it now stands (new or kept), nearest ancestor first.
    o->MergeParentEvents();
    // After a refused parent the object has merged from its unchanged chain, so neither the
    // descendants nor the per-event lists need work.
    if (!linked) return;
    // The descendants inherit through this object, so they merge again too;
    // the per-event lists are rebuilt once every map holds its inherited
    // events again, so each object is listed for every event it now has.
    Object_RefreshDescendantEvents(o);
    ObjectLists_Rebuild();
}

void F_ObjectAdd(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(Object_New()); }

// Deletes in a strict order: the instances are detached first, then pending object changes, and
// the definition last. Live instances are not destroyed; they go on with a null objectDef, so code
// that follows that pointer has to allow for null.
void F_ObjectDelete(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const int32_t index = Arg_GetInt32(args, 0);
    if (!Object_IsValid(index)) {
        Error_Report("Trying to delete non-existing object.", false);
        result.SetReal(0.0);
        return;
    }
    // Instances of the object outlive its definition: they leave its lists
    // and forget it, so none is left pointing at the freed record.
    ObjectDef* gone = Object_Get(index);
    // Takes the last instance each time and asks for the count again, since the list shrinks with
    // each Leave. Three instances are taken at positions 2, 1 and 0.
    while (ObjectInstances_Count(index) > 0) {
        CInstance* instance = ObjectInstances_At(index, ObjectInstances_Count(index) - 1);
        ObjectInstances_Leave(gone, instance);
        if (ObjectInstances_Count(index) > 0 && ObjectInstances_At(index, ObjectInstances_Count(index) - 1) == instance)
            break;  // not removed: stop rather than loop
        // Each pointer is cleared only if it names the deleted object. An instance that has since
        // changed to another object keeps its current definition and loses only the previous one.
        if (instance->objectDef == gone) instance->objectDef = nullptr;
        if (instance->previousObjectDef == gone) instance->previousObjectDef = nullptr;
    }
    // An instance changed to this object in the current step still sits on
    // its previous object's lists and would join this one's at the step's end.
    for (int32_t i = 0; i < ChangedObjectList.count; ++i)
        if (ChangedObjectList.items[i]->objectDef == gone) ChangedObjectList.items[i]->objectDef = nullptr;
    // The delete has to come last: the steps above still use the object's lists by index and hand
    // its record to ObjectInstances_Leave.
    Object_Delete(index);
    result.SetReal(1.0);
}

// The type and number together select the event. A missing object, or an event that FindOwnEvent
// does not find, skips the rebuild.
void F_ObjectEventClear(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    const ObjectDef* o = ArgObject(args, 0);
    const int32_t type = Arg_GetInt32(args, 1);
    const int32_t number = Arg_GetInt32(args, 2);
    // Clearing an event's actions does nothing on this platform; the event
    // stays in its map and only the per-event lists are rebuilt.
    if (o && o->FindOwnEvent(type, number)) ObjectLists_Rebuild();
}

// Stays registered so that the name still resolves. It reads no argument, changes no object and
// only writes a line to the debug console.
void F_ObjectEventAdd(ScriptValue&, CInstance*, CInstance*, int, Args) {
    DebugConsole_Output("object_event_add :: deprecated function\n");
}

// ===========================================================================
// Rooms

Room* ArgRoom(const ScriptValue* args, int n) { return Room_Get(Arg_GetInt32(args, n)); }

// A view or background slot index inside 0..7, else -1.
int32_t SlotIndex(int32_t i, int32_t count) { return i >= 0 && i < count ? i : -1; }

// Gives null for either a missing room or a slot out of range, so callers need a single test. With
// eight views, slot 7 gives the last one and slot 8 gives null. The pointer leads into the room's
// own array and is good only as long as the room is.
RoomView* ArgView(Room* room, const ScriptValue* args, int n) {
    const int32_t v = SlotIndex(Arg_GetInt32(args, n), kRoomViews);
    return room && v >= 0 ? &room->views[v] : nullptr;
}

void F_RoomExists(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    ResultFlag(result, Room_IsValid(Arg_GetInt32(args, 0)));
}

void F_RoomGetName(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    result.SetString(Room_GetName(Arg_GetInt32(args, 0)));
}

// Writes the room table's record with no range check; zero and negative widths are stored as
// given. The height setter works the same way.
void F_RoomSetWidth(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    Room* room = ArgRoom(args, 0);
    const int32_t width = Arg_GetInt32(args, 1);
    if (room) room->width = width;
}

void F_RoomSetHeight(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    Room* room = ArgRoom(args, 0);
    const int32_t height = Arg_GetInt32(args, 1);
    if (room) room->height = height;
}

void F_RoomSetPersistent(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    Room* room = ArgRoom(args, 0);
    const bool on = Arg_GetBool(args, 1);
    if (room) room->persistent = on ? 1 : 0;
}

void F_RoomSetCaption(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    Room* room = ArgRoom(args, 0);
    const char* caption = Arg_GetString(args, 1);
    if (room) Room_SetCaption(room, caption);
}

// The room owns its creationCodeName. The copy is made before the old string is freed, so the
// argument would still be readable if it pointed at that same string.
void F_RoomSetCode(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    Room* room = ArgRoom(args, 0);
    const char* code = Arg_GetString(args, 1);
    if (!room) return;
    char* copy = String_Duplicate(code);
    if (room->creationCodeName) MM_FREE(room->creationCodeName);
    room->creationCodeName = copy;
}

void F_RoomSetBackgroundColour(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    Room* room = ArgRoom(args, 0);
    const int32_t colour = Arg_GetInt32(args, 1);
    const bool show = Arg_GetBool(args, 2);
    if (!room) return;
    // The cast keeps the bit pattern, so a script value of -1 is stored as 0xFFFFFFFF.
    room->colour = static_cast<uint32_t>(colour);
    room->showColour = show ? 1 : 0;
}

// Rewrites a whole background slot. The room and slot are settled first, so a bad one leaves the
// remaining arguments unread and every slot unchanged.
void F_RoomSetBackground(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    Room* room = ArgRoom(args, 0);
    const int32_t slot = SlotIndex(Arg_GetInt32(args, 1), kRoomBackgroundSlots);
    if (!room || slot < 0) return;
    RoomBackground& b = room->backgrounds[slot];
    b.visible = Arg_GetBool(args, 2) ? 1 : 0;
    b.foreground = Arg_GetBool(args, 3) ? 1 : 0;
    b.index = Arg_GetInt32(args, 4);
    b.x = Arg_GetFloat(args, 5);
    b.y = Arg_GetFloat(args, 6);
    b.htiled = Arg_GetBool(args, 7) ? 1 : 0;
    b.vtiled = Arg_GetBool(args, 8) ? 1 : 0;
    b.hspeed = Arg_GetFloat(args, 9);
    b.vspeed = Arg_GetFloat(args, 10);
    b.alpha = Arg_GetFloat(args, 11);
    // The built-in has no scale arguments, so both scales go back to 1 and a scale set earlier
    // does not survive the call.
    b.xscale = 1.0f;
    b.yscale = 1.0f;
}

void F_RoomSetViewEnabled(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    Room* room = ArgRoom(args, 0);
    const bool on = Arg_GetBool(args, 1);
    if (room) room->viewsEnabled = on ? 1 : 0;
}

void F_RoomSetView(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    RoomView* v = ArgView(ArgRoom(args, 0), args, 1);
    if (!v) return;
    // The angle, surface and camera are not the legacy view's to set.
    v->visible = Arg_GetBool(args, 2) ? 1 : 0;
    // The view rectangle is read as floats and may hold fractions; the port, borders and speeds
    // below are read as integers.
    v->xview = Arg_GetFloat(args, 3);
    v->yview = Arg_GetFloat(args, 4);
    v->wview = Arg_GetFloat(args, 5);
    v->hview = Arg_GetFloat(args, 6);
    v->xport = Arg_GetInt32(args, 7);
    v->yport = Arg_GetInt32(args, 8);
    v->wport = Arg_GetInt32(args, 9);
    v->hport = Arg_GetInt32(args, 10);
    v->hborder = Arg_GetInt32(args, 11);
    v->vborder = Arg_GetInt32(args, 12);
    v->hspeed = Arg_GetInt32(args, 13);
    v->vspeed = Arg_GetInt32(args, 14);
    v->object = Arg_GetInt32(args, 15);
}

// Sets only the visibility and the port rectangle and leaves the rest of the view alone. The
// argument positions differ from F_RoomSetView: xport is argument 3 here and argument 7 there.
void F_RoomSetViewport(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    RoomView* v = ArgView(ArgRoom(args, 0), args, 1);
    if (!v) return;
    v->visible = Arg_GetBool(args, 2) ? 1 : 0;
    v->xport = Arg_GetInt32(args, 3);
    v->yport = Arg_GetInt32(args, 4);
    v->wport = Arg_GetInt32(args, 5);
    v->hport = Arg_GetInt32(args, 6);
}

// Hands back five numbers in the order F_RoomSetViewport takes them: visible, x, y, width, height.
// A missing room or view gives five zeros, so the script gets the same number of values either
// way.
void F_RoomGetViewport(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    double values[5] = {0, 0, 0, 0, 0};
    if (const RoomView* v = ArgView(ArgRoom(args, 0), args, 1)) {
        values[0] = v->visible ? 1 : 0;
        values[1] = v->xport;
        values[2] = v->yport;
        values[3] = v->wport;
        values[4] = v->hport;
    }
    LayerElements_ReturnNumbers(result, values, 5);
}

// The result is -1 for a missing room or view and also for a view whose camera is -1, the value
// F_RoomDuplicate treats as no camera.
void F_RoomGetCamera(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const RoomView* v = ArgView(ArgRoom(args, 0), args, 1);
    result.SetReal(v ? v->camera : -1);
}

void F_RoomSetCamera(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    RoomView* v = ArgView(ArgRoom(args, 0), args, 1);
    const int32_t camera = Arg_GetInt32(args, 2);
    if (v) v->camera = camera;
}

void F_RoomAdd(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(Room_New()); }

// The result is set before the copy is looked up, so whatever index Room_Duplicate gives reaches
// the script even when no room stands behind it.
void F_RoomDuplicate(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const int32_t index = Room_Duplicate(Arg_GetInt32(args, 0));
    result.SetReal(index);
    const Room* copy = Room_Get(index);
    if (!copy) return;
    // The copy refers to the same cameras: they must outlive the room that made them.
    for (const RoomView& v : copy->views) {
        if (v.camera == -1) continue;
        // roomOwned belongs to the camera and not to the view, so clearing it takes ownership from
        // the original room as well. Several views sharing one camera just clear it again, and an
        // id without a camera is passed over.
        if (Camera* camera = CameraManager_GetCamera(v.camera)) camera->roomOwned = 0;
    }
}

// The destination comes first and the source second. A refusal by Room_Assign is reported without
// stopping the game.
void F_RoomAssign(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    const int32_t destination = Arg_GetInt32(args, 0);
    const int32_t source = Arg_GetInt32(args, 1);
    if (!Room_Assign(destination, source)) Error_Report("Error assigning a room.", false);
}

// The position keeps its fractions and the object index is passed on without a check here. A
// missing room gives -1.
void F_RoomInstanceAdd(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    Room* room = ArgRoom(args, 0);
    const float x = Arg_GetFloat(args, 1);
    const float y = Arg_GetFloat(args, 2);
    const int32_t object = Arg_GetInt32(args, 3);
    result.SetReal(room ? Room_TemplateAddInstance(room, x, y, object) : -1);
}

void F_RoomInstanceClear(ScriptValue&, CInstance*, CInstance*, int, Args) {
    // Clearing a room's placed instances does nothing on this platform.
}

// The colour word of a tile: the alpha, limited to 0..1, as its top byte over white.
uint32_t TileColour(float alpha) {
    // Limiting comes before the cast below because converting a float outside the range of
    // uint32_t is undefined in C++.
    if (!(alpha > 0.0f)) alpha = 0.0f;  // NaN too
    if (alpha > 1.0f) alpha = 1.0f;
    // The product is cut down, not rounded: 0.5 gives 127.5, then 127, and so 0x7FFFFFFF. An alpha
    // of 1 gives 0xFFFFFFFF, the colour F_RoomTileAdd passes directly.
    return (static_cast<uint32_t>(alpha * 255.0f) << 24) | 0xFFFFFFu;
}

// The common part of both tile built-ins: arguments 0 to 8 mean the same in each, and the caller
// supplies scale and colour.
void TileAdd(ScriptValue& result, const ScriptValue* args, float xscale, float yscale, uint32_t colour) {
    Room* room = ArgRoom(args, 0);
    const int32_t background = Arg_GetInt32(args, 1);
    const int32_t left = Arg_GetInt32(args, 2);
    const int32_t top = Arg_GetInt32(args, 3);
    const int32_t width = Arg_GetInt32(args, 4);
    const int32_t height = Arg_GetInt32(args, 5);
    const int32_t x = Arg_GetInt32(args, 6);
    const int32_t y = Arg_GetInt32(args, 7);
    const int32_t depth = Arg_GetInt32(args, 8);
    // Set ahead of the checks so that both early returns give -1. The background is checked first:
    // a missing one is reported even when the room is missing too, while a missing room alone
    // stays silent.
    result.SetReal(-1.0);
    if (!Background_IsValid(background)) {
        Error_Report("Background does not exist.", false);
        return;
    }
    if (!room) return;
    result.SetReal(Room_AddLegacyTile(room, background, left, top, width, height, x, y, depth, xscale, yscale, colour));
}

void F_RoomTileAdd(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    TileAdd(result, args, 1.0f, 1.0f, 0xFFFFFFFFu);
}

// Reads only the three arguments that follow the shared ones, 9 to 11, and turns the alpha into a
// colour word.
void F_RoomTileAddExt(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    const float xscale = Arg_GetFloat(args, 9);
    const float yscale = Arg_GetFloat(args, 10);
    const float alpha = Arg_GetFloat(args, 11);
    TileAdd(result, args, xscale, yscale, TileColour(alpha));
}

void F_RoomTileClear(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    if (Room* room = ArgRoom(args, 0)) Room_TemplateClearTiles(room);
}

}  // namespace

// The calls run in numbering order, so adding, removing or moving one shifts the number of each
// built-in after it. The last value is the argument count, which must cover the highest argument
// index the routine reads.
void Resource_RegisterObjects(const ResourceRegistration& reg) {
    Function_Add("object_name", F_ObjectGetName, 1);
    Function_Add("object_exists", F_ObjectExists, 1);
    Function_Add("object_get_name", F_ObjectGetName, 1);
    Function_Add("object_get_sprite", F_ObjectGetSprite, 1);
    Function_Add("object_get_solid", F_ObjectGetFlag<kObjectFlagSolid>, 1);
    Function_Add("object_get_visible", F_ObjectGetFlag<kObjectFlagVisible>, 1);
    // The depth pair exists only below version 2. Without it the later built-ins get numbers two
    // lower.
    if (!reg.version2) {
        Function_Add("object_get_depth", F_ObjectGetDepth, 1);
        Function_Add("object_set_depth", F_ObjectSetDepth, 2);
    }
    Function_Add("object_get_persistent", F_ObjectGetFlag<kObjectFlagPersistent>, 1);
    Function_Add("object_get_mask", F_ObjectGetMask, 1);
    Function_Add("object_get_parent", F_ObjectGetParent, 1);
    Function_Add("object_get_physics", F_ObjectGetPhysics, 1);
    Function_Add("object_is_ancestor", F_ObjectIsAncestor, 2);
    Function_Add("object_set_sprite", F_ObjectSetSprite, 2);
    Function_Add("object_set_solid", F_ObjectSetFlag<kObjectFlagSolid>, 2);
    Function_Add("object_set_visible", F_ObjectSetFlag<kObjectFlagVisible>, 2);
    Function_Add("object_set_persistent", F_ObjectSetFlag<kObjectFlagPersistent>, 2);
    Function_Add("object_set_mask", F_ObjectSetMask, 2);
    Function_Add("object_set_parent", F_ObjectSetParent, 2);
    Function_Add("object_set_collisions", F_ObjectSetFlag<kObjectCollisionsEnabled>, 2);
    Function_Add("object_add", F_ObjectAdd, 0);
    Function_Add("object_delete", F_ObjectDelete, 1);
    Function_Add("object_event_clear", F_ObjectEventClear, 3);
    Function_Add("object_event_add", F_ObjectEventAdd, 4);
}

// Names that share a routine, such as the two spellings of the background colour setter, still
// take a number each.
void Resource_RegisterRooms(const ResourceRegistration& reg) {
    Function_Add("room_name", F_RoomGetName, 1);
    Function_Add("room_exists", F_RoomExists, 1);
    Function_Add("room_get_name", F_RoomGetName, 1);
    Function_Add("room_set_width", F_RoomSetWidth, 2);
    Function_Add("room_set_height", F_RoomSetHeight, 2);
    Function_Add("room_set_caption", F_RoomSetCaption, 2);
    Function_Add("room_set_persistent", F_RoomSetPersistent, 2);
    Function_Add("room_set_code", F_RoomSetCode, 2);
    Function_Add("room_set_background_color", F_RoomSetBackgroundColour, 3);
    Function_Add("room_set_background_colour", F_RoomSetBackgroundColour, 3);
    Function_Add("room_set_background", F_RoomSetBackground, 12);
    // The legacy view setter and the viewport pair exclude each other. F_RoomSetView reads up to
    // argument 15, hence the count of 16.
    if (!reg.version2) Function_Add("room_set_view", F_RoomSetView, 16);
    if (reg.version2) {
        Function_Add("room_set_viewport", F_RoomSetViewport, 7);
        Function_Add("room_get_viewport", F_RoomGetViewport, 2);
    }
    Function_Add("room_set_view_enabled", F_RoomSetViewEnabled, 2);
    Function_Add("room_add", F_RoomAdd, 0);
    Function_Add("room_duplicate", F_RoomDuplicate, 1);
    Function_Add("room_assign", F_RoomAssign, 2);
    Function_Add("room_instance_add", F_RoomInstanceAdd, 4);
    Function_Add("room_instance_clear", F_RoomInstanceClear, 1);
    Function_Add("room_tile_add", F_RoomTileAdd, 9);
    Function_Add("room_tile_add_ext", F_RoomTileAddExt, 12);
    Function_Add("room_tile_clear", F_RoomTileClear, 1);
    if (reg.version2) {
        Function_Add("room_get_camera", F_RoomGetCamera, 2);
        Function_Add("room_set_camera", F_RoomSetCamera, 3);
    }
}
