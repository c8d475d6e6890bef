// The buffer table: slot reservation under "Buffer_Alloc", growth by blocks
// that never move, and the id-based helpers other modules use.
#include "engine/buffer/BufferTable.h"

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferBuiltins.h"
#include "engine/code/RuntimeError.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"

namespace {

constinit Mutex g_bufferAlloc("Buffer_Alloc");
// Every slot below the hint (low 32 bits) holds a buffer or a reservation,
// so the search for the lowest free slot starts there instead of at 0.
// Buffer_Free, which takes no lock, lowers the hint and bumps the count of
// frees (high 32 bits); a search raises the hint only when no slot was freed
// while it ran, so a slot it passed as taken is never left below the hint.
std::atomic<uint64_t> g_freeHint{0};

int32_t HintOf(uint64_t word) { return static_cast<int32_t>(static_cast<uint32_t>(word)); }
uint64_t WithHint(uint64_t word, int32_t hint) { return (word & ~uint64_t{0xffffffffu}) | static_cast<uint32_t>(hint); }

// Slots in block k.
int32_t BlockLength(int block) { return block == 0 ? kBufferTableFirstCapacity : kBufferTableFirstCapacity << (block - 1); }

// Under the lock: one more block of free slots, published after it is
// cleared so a lookup never sees a slot that is not there.
bool GrowTable() {
    const int32_t capacity = g_BufferTable.capacity.load(std::memory_order_relaxed);
    const int block = capacity == 0 ? 0 : std::bit_width(static_cast<uint32_t>(capacity) >> 5);
    if (block >= kBufferTableBlocks) return false;
    const int32_t length = BlockLength(block);
    auto* slots = static_cast<IBuffer**>(MM_ALLOC(sizeof(IBuffer*) * static_cast<size_t>(length), true));
    if (!slots) return false;
    g_BufferTable.blocks[block].store(slots, std::memory_order_release);
    g_BufferTable.capacity.store(capacity + length, std::memory_order_release);
    return true;
}

std::atomic_ref<IBuffer*> Slot(int32_t id) { return std::atomic_ref<IBuffer*>(Buffer_SlotRef(id)); }

// After emptying slot id: the hint comes down to it and the frees are counted.
void LowerHint(int32_t id) {
    uint64_t word = g_freeHint.load(std::memory_order_acquire);
    for (;;) {
        const int32_t hint = HintOf(word) < id ? HintOf(word) : id;
        const uint64_t bumped = WithHint(word + (uint64_t{1} << 32), hint);
        if (g_freeHint.compare_exchange_weak(word, bumped, std::memory_order_acq_rel)) return;
    }
}

}  // namespace

int32_t Buffer_AllocSlot() {
    MutexLock lock(g_bufferAlloc);
    const int32_t capacity = g_BufferTable.capacity.load(std::memory_order_relaxed);
    uint64_t word = g_freeHint.load(std::memory_order_acquire);
    int32_t id = HintOf(word);
    for (; id < capacity; ++id) {
        IBuffer* expected = nullptr;
        // Slots are emptied by Buffer_Free without the lock: a slot is taken
        // only when it really is empty.
        if (Slot(id).load(std::memory_order_relaxed) == nullptr &&
            Slot(id).compare_exchange_strong(expected, Buffer_ReservedMark(), std::memory_order_acq_rel))
            break;
    }
    if (id == capacity) {
        if (!GrowTable()) return -1;
        Slot(id).store(Buffer_ReservedMark(), std::memory_order_release);
    }
    g_freeHint.compare_exchange_strong(word, WithHint(word, id + 1), std::memory_order_acq_rel);
    return id;
}

void Buffer_Place(int32_t id, IBuffer* buffer) {
    if (static_cast<uint32_t>(id) >= static_cast<uint32_t>(Buffer_TableCapacity())) return;
    Slot(id).store(buffer, std::memory_order_release);
    if (!buffer) LowerHint(id);  // a reservation given back
}

int32_t Buffer_Add(IBuffer* buffer) {
    if (!buffer) return -1;
    const int32_t id = Buffer_AllocSlot();
    if (id < 0) {
        delete buffer;
        return -1;
    }
    Buffer_Place(id, buffer);
    return id;
}

int32_t Buffer_Create(int32_t size, int32_t type, int32_t alignment) {
    if (type < kBufferKindFirst || type > kBufferKindLast) {
        Error_Runtime("Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
                      "buffer_vbuffer");
        return -1;
    }
    IBuffer* buffer = type == kBufferFast ? static_cast<IBuffer*>(new Buffer_Fast(size, type, alignment))
                                          : static_cast<IBuffer*>(new Buffer_Standard(size, type, alignment));
    return Buffer_Add(buffer);
}

int32_t Buffer_CreateFromData(void* bytes, int32_t size, bool owns) {
    IBuffer* buffer = new Buffer_Standard(bytes, size, kBufferFixed, 1, owns);
    if (!buffer) return -1;
    buffer->usedSize = buffer->size;  // the bytes are the contents
    return Buffer_Add(buffer);
}

void Buffer_Free(int32_t id) {
    if (static_cast<uint32_t>(id) >= static_cast<uint32_t>(Buffer_TableCapacity())) return;
    IBuffer* current = Slot(id).load(std::memory_order_acquire);
    if (current == nullptr || current == Buffer_ReservedMark()) return;
    // The slot is emptied first, so a lookup never finds a deleted buffer
    // after this point; only the thread that empties it deletes it.
    if (!Slot(id).compare_exchange_strong(current, nullptr, std::memory_order_acq_rel)) return;
    LowerHint(id);
    delete current;
}

int32_t Buffer_Count() {
    int32_t count = 0;
    const int32_t capacity = Buffer_TableCapacity();
    for (int32_t id = 0; id < capacity; ++id)
        if (Buffer_Get(id)) ++count;
    return count;
}

int32_t Buffer_WriteBytes(int32_t id, const void* bytes, int32_t n) {
    IBuffer* buffer = Buffer_Get(id);
    if (!buffer) {
        Error_Runtime("Illegal Buffer Index %d", id);
        return -1;
    }
    return buffer->WriteBytes(kBufferU8, bytes, n);
}

int32_t Buffer_WriteValue(int32_t id, int32_t type, const ScriptValue& value) {
    IBuffer* buffer = Buffer_Get(id);
    if (!buffer) {
        Error_Runtime("Illegal Buffer Index %d", id);
        return -1;
    }
    return buffer->Write(type, value);
}

void Buffer_FreeAll() {
    MutexLock lock(g_bufferAlloc);
    const int32_t capacity = Buffer_TableCapacity();
    for (int32_t id = 0; id < capacity; ++id) {
        IBuffer* b = Slot(id).exchange(nullptr, std::memory_order_acq_rel);
        if (b && b != Buffer_ReservedMark()) delete b;
    }
    g_BufferTable.capacity.store(0, std::memory_order_release);
    g_freeHint.store(0, std::memory_order_release);
    for (auto& block : g_BufferTable.blocks) MM_FREE(block.exchange(nullptr, std::memory_order_acq_rel));
}

void Buffer_Manager_Init() {
    // A new game starts with no buffers (a restarted runner may hold some).
    Buffer_FreeAll();
    Buffer_RegisterBuiltins();
}
