// Per-object variable storage: the slot map (slot id -> value cell) and the
// pool of 16-byte value cells it takes its cells from. Cells never move once
// handed out, so compiled code may keep a slot's address.
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/ProbeHashMap.h"

// Slot id -> cell. Robin-hood probing keyed by the slot id (Fibonacci hash),
// 8 slots when new, doubling when the count passes 60 percent.
class SlotMap : public ProbeHashMap<ScriptValue*> {
public:
    static constexpr int kInitialCapacity = 8;

    // A new empty map of 8 slots from the memory manager; null when memory ran out.
    static SlotMap* Create();
    // Frees the map's slots and the map itself (not the cells it points at).
    static void Destroy(SlotMap* map);

    // The cell stored under id, or null. Variable reads land here on every
    // access: the usual answer (the key in its home slot, or an empty home
    // slot) is settled inline, longer probes go the general way. A map made by
    // Create always holds its slot block (Grow keeps the old block when it
    // cannot get a new one), so the block is not tested here.
    //
    // The home slot comes from the raw product: the mask never reaches bit 31,
    // so clearing it changes nothing, and the stored hash differs from the key
    // hash only where that hash is 0 (its home is then slot 1, not slot 0),
    // which the empty-slot answer below leaves to the general way. The key alone
    // decides a hit, except for key 0, which also meets an empty slot (all
    // zeros). A used slot always holds a cell (the map is filled only with
    // cells taken from the pool), so callers need not test a hit for null.
    [[gnu::always_inline]] ScriptValue* Lookup(int32_t id) const {
        const uint32_t h = Hash_IntUnmasked(id);
        const Slot& home = m_slots[h & static_cast<uint32_t>(m_mask)];
        if (home.key == id) [[likely]] {
            if (__builtin_expect(id == 0, 0) && home.hash == 0) return nullptr;
            ScriptValue* cell = home.value;
            if (!cell) __builtin_unreachable();
            return cell;
        }
        if (home.hash == 0 && (h & 0x7fffffffu) != 0) return nullptr;
        return LookupProbing(id);
    }
    // The same lookup past the home slot; kept out of line so that every
    // inlined access stays small.
    [[gnu::noinline]] ScriptValue* LookupProbing(int32_t id) const {
        const int i = FindSlot(id);
        return i < 0 ? nullptr : m_slots[i].value;
    }

    // Walks the used slots in slot order: the next cell (its id in *outId), or null at the end.
    ScriptValue* NextCell(int& cursor, int32_t* outId) const {
        Slot* s = Next(cursor, outId);
        return s ? s->value : nullptr;
    }

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

private:
    // Only Create makes maps, so every map holds its slot block.
    SlotMap() : ProbeHashMap<ScriptValue*>(kInitialCapacity) {}
};

// The 16-byte cells behind every slot-map entry. Cells given back are reused
// first; new ones are carved from large private pages that are never returned.
// Main thread only: the collector's worker gives cells back as a chain that
// the main thread splices in (GiveChain).
class ValueCellPool {
public:
    // A cell whose content the caller sets; null only when memory ran out.
    static ScriptValue* Take() {
        if (ScriptValue* cell = s_returned) {
            s_returned = static_cast<ScriptValue*>(cell->ptr);
            --s_returnedCount;
            return cell;
        }
        return TakeNew();
    }

    // Gives back a cell whose value has been released.
    static void Give(ScriptValue* cell) {
        if constexpr (MemoryManager::kPoolsEnabled) {
            cell->ptr = s_returned;
            s_returned = cell;
            ++s_returnedCount;
        } else {
            GiveToPages(cell);
        }
    }

    // Links a released cell in front of a private chain (the chain's link is
    // the cell's first word): the collector worker's way of gathering cells.
    static void ChainCell(ScriptValue* cell, ScriptValue** head, ScriptValue** tail) {
        cell->ptr = *head;
        *head = cell;
        if (!*tail) *tail = cell;
    }

    // Takes over a whole chain of `count` cells built with ChainCell.
    static void GiveChain(ScriptValue* head, ScriptValue* tail, int64_t count);

    // Diagnostics.
    static int64_t ReturnedCount() { return s_returnedCount; }
    static int64_t CarvedCount();  // cells handed out from pages and not given back to them

private:
    static ScriptValue* TakeNew();
    static void GiveToPages(ScriptValue* cell);

    static inline ScriptValue* s_returned = nullptr;
    static inline int64_t s_returnedCount = 0;
};
