// The table of script buffers: ids are slot indices, reused lowest first.
// Slots are reserved under the "Buffer_Alloc" lock; lookups take no lock and
// may run on another thread (the remote debugger), so the table grows by
// adding blocks of slots and never moves or frees one while the table lives:
// block 0 holds ids 0..31, block k (k >= 1) ids 32 << (k-1) .. (32 << k) - 1,
// which makes the capacity 32, 64, 128, ... as it grows.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

#include "engine/code/ScriptValue.h"

class IBuffer;

inline constexpr int32_t kBufferTableFirstCapacity = 32;
// Blocks of the table: the last one ends the capacity at 1 << 30 ids.
inline constexpr int kBufferTableBlocks = 26;

struct BufferTableState {
    std::atomic<int32_t> capacity{0};
    std::atomic<IBuffer**> blocks[kBufferTableBlocks] = {};
};
inline BufferTableState g_BufferTable;

// The mark of a slot reserved while its buffer is being made.
inline char g_BufferReservedMark = 0;
inline IBuffer* Buffer_ReservedMark() { return reinterpret_cast<IBuffer*>(&g_BufferReservedMark); }

// The slot of an id below the capacity.
inline IBuffer*& Buffer_SlotRef(int32_t id) {
    const uint32_t u = static_cast<uint32_t>(id);
    const int block = std::bit_width(u >> 5);
    const uint32_t first = (1u << (block + 4)) & ~31u;  // 0, 32, 64, 128, ...
    return g_BufferTable.blocks[block].load(std::memory_order_acquire)[u - first];
}

// The buffer with the id, or null for an id out of range, a free slot or one
// still being filled.
inline IBuffer* Buffer_Get(int32_t id) {
    if (static_cast<uint32_t>(id) >= static_cast<uint32_t>(g_BufferTable.capacity.load(std::memory_order_acquire)))
        return nullptr;
    IBuffer* b = std::atomic_ref<IBuffer*>(Buffer_SlotRef(id)).load(std::memory_order_acquire);
    return b == Buffer_ReservedMark() ? nullptr : b;
}

// Under the lock: the lowest free slot, marked reserved; the table grows when
// none is free. -1 only when the table cannot grow any more.
int32_t Buffer_AllocSlot();
// Puts the buffer into a slot reserved by Buffer_AllocSlot; null gives the
// reservation back.
void Buffer_Place(int32_t id, IBuffer* buffer);
// Reserves a slot for the buffer and puts it there: its id (-1 when no slot
// can be had; the buffer is then deleted).
int32_t Buffer_Add(IBuffer* buffer);

// A new buffer of the kind (buffer_fixed .. buffer_vbuffer): its id. Another
// kind raises the unknown-type runtime error and gives -1.
int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment);
// A fixed buffer over the bytes (alignment 1, all of them used); `owns`: the
// buffer frees them (they must come from the memory manager).
int32_t Buffer_CreateFromData(void* bytes, int32_t size, bool owns);
// Deletes the buffer of the id and empties its slot; nothing for an id that
// holds none.
void Buffer_Free(int32_t id);
// Slots holding a buffer (debug statistics).
int32_t Buffer_Count();
// The number of slots (tests, statistics).
inline int32_t Buffer_TableCapacity() { return g_BufferTable.capacity.load(std::memory_order_acquire); }

// WriteBytes (buffer_u8) and Write of the buffer with the id; an id with no
// buffer raises "Illegal Buffer Index %d" and gives -1.
int32_t Buffer_WriteBytes(int32_t id, const void* bytes, int32_t n);
int32_t Buffer_WriteValue(int32_t id, int32_t type, const ScriptValue& value);

// Frees every buffer and the table (shut-down, tests).
void Buffer_FreeAll();

// Empties the buffer table and adds the buffer built-ins.
void Buffer_Manager_Init();
