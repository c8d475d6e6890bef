// A small object table and room for `with` tests: four object definitions
// (a parent, its child, a loner, an empty one), each listing its instances
// and those of its descendants in the order they joined, and instances made
// into the current room and the id hash.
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

namespace withtable {

constexpr int32_t kParent = 0;
constexpr int32_t kChild = 1;
constexpr int32_t kLoner = 2;
constexpr int32_t kEmpty = 3;

struct WithDef {
    int32_t index = 0;
    int32_t parent = -1;
    std::string name;
    std::vector<CInstance*> all;
};

struct WithObjects final : InstanceObjects, VariableObjects {
    std::map<int32_t, std::unique_ptr<WithDef>> defs;

    static WithDef* Of(const ObjectDef* d) { return reinterpret_cast<WithDef*>(const_cast<ObjectDef*>(d)); }
    void Add(int32_t index, int32_t parent) {
        auto& d = defs[index];
        d = std::make_unique<WithDef>();
        d->index = index;
        d->parent = parent;
        d->name = "o" + std::to_string(index);
    }
    WithDef* Get(int32_t index) {
        auto it = defs.find(index);
        return it == defs.end() ? nullptr : it->second.get();
    }
    ObjectDef* Find(int32_t index) override { return reinterpret_cast<ObjectDef*>(Get(index)); }
    void Describe(const ObjectDef* d, InstanceObjectInfo& out) override {
        out = InstanceObjectInfo{};
        out.name = Of(d)->name.c_str();
    }
    void AddInstance(ObjectDef* d, CInstance* i) override {
        for (WithDef* f = Of(d); f; f = Get(f->parent)) f->all.push_back(i);
    }
    void RemoveInstance(ObjectDef* d, CInstance* i) override {
        for (WithDef* f = Of(d); f; f = Get(f->parent)) {
            auto it = std::find(f->all.begin(), f->all.end(), i);
            if (it != f->all.end()) f->all.erase(it);
        }
    }
    const char* Name(int32_t index) override { return Get(index) ? Get(index)->name.c_str() : "<undefined>"; }
    bool InheritsFrom(const ObjectDef* d, int32_t ancestor) override {
        for (WithDef* f = Get(Of(d)->parent); f; f = Get(f->parent))
            if (f->index == ancestor) return true;
        return false;
    }
    CInstance* NextInstance(const ObjectDef* d, void*& cursor) override {
        const auto k = reinterpret_cast<uintptr_t>(cursor);
        const auto& all = Of(d)->all;
        if (k >= all.size()) return nullptr;
        cursor = reinterpret_cast<void*>(k + 1);
        return all[k];
    }
};

// The table installed with a current room; Remove undoes Install and deletes
// the instances made.
struct WithWorld {
    WithObjects objects;
    Room room;
    std::vector<CInstance*> made;
    InstanceObjects* oldInstanceObjects = nullptr;
    VariableObjects* oldObjects = nullptr;

    void Install() {
        Object_SetInstanceVariableCount(2);
        CurrentRoom = &room;
        for (auto [index, parent] : {std::pair{kParent, -1}, {kChild, kParent}, {kLoner, -1}, {kEmpty, -1}})
            objects.Add(index, parent);
        oldInstanceObjects = Instance_SetObjects(&objects);
        oldObjects = Variable_SetObjects(&objects);
    }
    void Remove() {
        TempInstanceList_Clear();
        for (CInstance* i : made) delete i;
        made.clear();
        InstanceHash::Table().Clear(kHashClearKeep);
        DeferredLists_Free();
        CurrentRoom = nullptr;
        Variable_SetObjects(oldObjects);
        Instance_SetObjects(oldInstanceObjects);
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
