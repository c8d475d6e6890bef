// A small object table and room for the `with` and variable-access tests:
// four real object definitions (a parent, its child, a loner, an empty one),
// whose instance lists hold their own instances and those of their
// descendants in the order they joined, and instances made into the current
// room and the id hash.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/VariableAccess.h"
#include "engine/object/WithIterator.h"
#include "tests/engine/object/TableObjects.h"

namespace withtable {

constexpr int32_t kParent = 0;
constexpr int32_t kChild = 1;
constexpr int32_t kLoner = 2;
constexpr int32_t kEmpty = 3;

// The table (its objects named o_parent, o_child, o_loner and o_empty) made
// with a current room; Remove undoes Install and deletes the instances made.
struct WithWorld {
    Room room;
    std::vector<CInstance*> made;

    void Install(int32_t instanceVariables = 2) {
        Object_SetInstanceVariableCount(instanceVariables);
        CurrentRoom = &room;
        struct Entry {
            int32_t index;
            int32_t parent;
            const char* name;
        };
        const Entry entries[] = {
            {kParent, -1, "o_parent"}, {kChild, kParent, "o_child"}, {kLoner, -1, "o_loner"}, {kEmpty, -1, "o_empty"}};
        TableObjects::Begin();
        for (const Entry& e : entries) TableObjects::Add(e.index, e.parent, e.name);
    }
    void Remove() {
        TempInstanceList_Clear();
        for (CInstance* i : made) delete i;
        made.clear();
        InstanceHash::Table().Clear(kHashClearKeep);
        DeferredLists_Free();
        CurrentRoom = nullptr;
        TableObjects::Free();
    }
    // A new instance of the object (ids from 100000 in making order).
    CInstance* Make(int32_t object, bool joinObjectList = true) {
        const int32_t id = 100000 + static_cast<int32_t>(made.size());
        CInstance* i = new CInstance(0.0f, 0.0f, id, object, joinObjectList);
        made.push_back(i);
        room.activeInstances.InsertByDepth(i);
        InstanceHash::Insert(id, i);
        return i;
    }
};

}  // namespace withtable
