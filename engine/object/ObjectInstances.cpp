// Each object's instance lists: joining, leaving, freeing.
#include "engine/object/ObjectInstances.h"

#include <cstring>

#include "engine/object/ObjectDef.h"
#include "engine/platform/MemoryManager.h"

namespace {

using InstanceArray = ObjectInstanceArray;
using InstanceLists = ObjectInstanceLists;
InstanceLists& g_own = ObjectInstances_Own;
InstanceLists& g_all = ObjectInstances_All;

InstanceArray* ListFor(InstanceLists& table, int32_t objectIndex, bool grow) {
    if (objectIndex < 0) return nullptr;
    if (objectIndex >= table.count) {
        if (!grow) return nullptr;
        int32_t n = table.count ? table.count : 16;
        while (n <= objectIndex) n *= 2;
        void* block = MM_REALLOC(table.lists, sizeof(InstanceArray) * static_cast<size_t>(n));
        if (!block) return nullptr;
        table.lists = static_cast<InstanceArray*>(block);
        // ReAlloc zero-fills what it adds: new lists start empty.
        table.count = n;
    }
    return &table.lists[objectIndex];
}

void ListAdd(InstanceLists& table, int32_t objectIndex, CInstance* instance) {
    InstanceArray* list = ListFor(table, objectIndex, true);
    if (!list) return;
    for (int32_t i = list->count - 1; i >= 0 && i >= list->count - 4; --i)
        if (list->items[i] == instance) return;  // the usual re-add right after a join
    if (list->count == list->capacity) {
        const int32_t n = list->capacity ? list->capacity * 2 : 16;
        void* block = MM_REALLOC(list->items, sizeof(CInstance*) * static_cast<size_t>(n));
        if (!block) return;
        list->items = static_cast<CInstance**>(block);
        list->capacity = n;
    }
    list->items[list->count++] = instance;
}

void ListRemove(InstanceLists& table, int32_t objectIndex, CInstance* instance) {
    InstanceArray* list = ListFor(table, objectIndex, false);
    if (!list) return;
    for (int32_t i = list->count - 1; i >= 0; --i) {
        if (list->items[i] != instance) continue;
        std::memmove(&list->items[i], &list->items[i + 1], sizeof(CInstance*) * static_cast<size_t>(list->count - i - 1));
        --list->count;
        return;
    }
}

void ListsFree(InstanceLists& table) {
    for (int32_t i = 0; i < table.count; ++i)
        if (table.lists[i].items) MM_FREE(table.lists[i].items);
    if (table.lists) MM_FREE(table.lists);
    table = InstanceLists{};
}

}  // namespace

void ObjectInstances_Join(const ObjectDef* d, CInstance* instance) {
    ListAdd(g_own, d->Index(), instance);
    for (const ObjectDef* a = d; a; a = a->parent) ListAdd(g_all, a->Index(), instance);
}

void ObjectInstances_Leave(const ObjectDef* d, CInstance* instance) {
    ListRemove(g_own, d->Index(), instance);
    for (const ObjectDef* a = d; a; a = a->parent) ListRemove(g_all, a->Index(), instance);
}

void ObjectInstances_Free() {
    ListsFree(g_own);
    ListsFree(g_all);
}
