// A small object table and room for `with` tests: four object definitions
// (a parent, its child, a loner, an empty one), each listing its instances
// and those of its descendants in the order they joined (real definitions in
// the object table), and instances made into the current room and the id hash.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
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

// The table installed with a current room; Remove undoes Install and deletes
// the instances made.
struct WithWorld {
    TableObjects objects;
    Room room;
    std::vector<CInstance*> made;
    InstanceObjects* oldInstanceObjects = nullptr;

    void Install() {
        Object_SetInstanceVariableCount(2);
        CurrentRoom = &room;
        Object_InitTable();
        for (auto [index, parent] : {std::pair{kParent, -1}, {kChild, kParent}, {kLoner, -1}, {kEmpty, -1}})
            TableObjects::Add(index, parent, ("o" + std::to_string(index)).c_str());
        oldInstanceObjects = Instance_SetObjects(&objects);
    }
    void Remove() {
        TempInstanceList_Clear();
        for (CInstance* i : made) delete i;
        made.clear();
        InstanceHash::Table().Clear(kHashClearKeep);
        DeferredLists_Free();
        CurrentRoom = nullptr;
        Instance_SetObjects(oldInstanceObjects);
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
