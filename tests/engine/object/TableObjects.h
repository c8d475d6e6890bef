// Real object definitions for tests, put into the object table under their
// indices: the instance, collision and room code read them (and the object
// module's own per-object instance lists) as they read the data file's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/object/ObjectDef.h"
#include "engine/object/ObjectInstances.h"

struct TableObjects {
    // Indices a table made by Begin counts unless told otherwise; those
    // without a definition are gaps, as in a data file.
    static constexpr int32_t kDefaultCount = 64;

    // Empties the lists and the table, which then counts `count` indices.
    static void Begin(int32_t count = kDefaultCount) {
        ObjectInstances_Free();
        Object_BeginLoad(count);
    }
    // A new definition under the index (named "o<index>" unless named),
    // linked under its parent, which must be in the table already (-1: none),
    // whose events it inherits.
    static ObjectDef& Add(int32_t index, int32_t parent = -1, const char* name = nullptr) {
        auto* definition = new ObjectDef(index);
        definition->SetName(name ? name : ("o" + std::to_string(index)).c_str());
        Object_Put(index, definition);
        definition->SetParent(parent);
        definition->MergeParentEvents();
        return *definition;
    }
    // An event the object defines, inherited by its descendants as the data
    // file's merge gives it them.
    static ObjectEvent* AddEvent(ObjectDef& definition, int32_t type, int32_t subtype, int32_t codeIndex = -1) {
        ObjectEvent* event = definition.AddEvent(type, subtype, codeIndex);
        Object_RefreshDescendantEvents(&definition);
        return event;
    }
    // The object's own instances, in the order they joined.
    static std::vector<CInstance*> Own(int32_t index) {
        std::vector<CInstance*> own;
        for (int32_t i = 0; i < ObjectInstances_Count(index); ++i) own.push_back(ObjectInstances_At(index, i));
        return own;
    }
    // Empties the lists and the table.
    static void Free() {
        ObjectInstances_Free();
        Object_FreeAll();
    }
};
