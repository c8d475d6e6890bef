// Real object definitions for tests: put into the object table under their
// indices, with an instance view that joins their instances to the object
// module's own per-object lists, as the data file's view does.
#pragma once

#include <cstdint>

#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/ObjectInstances.h"

struct TableObjects final : InstanceObjects {
    uint32_t describedFlags = 0;  // the kObjectDef* bits every definition describes

    // A new definition under the index; a parent is added before its children.
    static void Add(int32_t index, int32_t parent, const char* name) {
        auto* definition = new ObjectDef(index);
        definition->SetName(name);
        definition->parentIndex = parent;
        definition->parent = Object_Get(parent);
        Object_Put(index, definition);
    }
    // Empties the lists and the table.
    static void Free() {
        ObjectInstances_Free();
        Object_FreeAll();
    }
    ObjectDef* Find(int32_t index) override { return Object_Get(index); }
    void Describe(const ObjectDef* definition, InstanceObjectInfo& out) override {
        out = InstanceObjectInfo{};
        out.name = definition->Name();
        out.flags = describedFlags;
    }
    void AddInstance(ObjectDef* definition, CInstance* instance) override { ObjectInstances_Join(definition, instance); }
    void RemoveInstance(ObjectDef* definition, CInstance* instance) override {
        ObjectInstances_Leave(definition, instance);
    }
};
