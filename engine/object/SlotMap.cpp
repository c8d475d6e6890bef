// Slot maps and the value-cell pool.
#include "engine/object/SlotMap.h"

#include <new>

namespace {

// 1 MiB pages of 16-byte cells, private to the object model.
constinit CBucket<16, 1048576, false> g_cellPages;

}  // namespace

void* SlotMap::operator new(size_t size) noexcept { return MM_ALLOC(size, false); }

void SlotMap::operator delete(void* block) noexcept { MM_FREE(block); }

SlotMap* SlotMap::Create() {
    SlotMap* map = new SlotMap();
    if (map && !map->Init()) {
        delete map;
        return nullptr;
    }
    return map;
}

void SlotMap::Destroy(SlotMap* map) { delete map; }

ScriptValue* ValueCellPool::TakeNew() { return static_cast<ScriptValue*>(g_cellPages.Alloc(false)); }

void ValueCellPool::GiveToPages(ScriptValue* cell) { g_cellPages.Release(cell); }

void ValueCellPool::GiveChain(ScriptValue* head, ScriptValue* tail, int64_t count) {
    if (!head) return;
    if constexpr (MemoryManager::kPoolsEnabled) {
        tail->ptr = s_returned;
        s_returned = head;
        s_returnedCount += count;
    } else {
        // Sanitizer build: every cell goes back to the heap so late uses are caught.
        while (head) {
            ScriptValue* next = static_cast<ScriptValue*>(head->ptr);
            GiveToPages(head);
            head = next;
        }
    }
}

int64_t ValueCellPool::CarvedCount() { return g_cellPages.UsedCount(); }
