// The legacy sound table and the sound hardware's wave table.
#include "engine/runner/LegacySoundTable.h"

#include <cstring>

#include "engine/code/ScriptValue.h"
#include "engine/io/ByteStream.h"
#include "engine/runner/ResourceTables.h"

namespace {

// A slot's index is the hardware id that sounds hold, so slots are never moved or removed one by
// one. Keep an index and not a pointer: the array may move when it grows. Growth is a raw
// reallocation, so the fields must stay plain data without constructors or destructors.
struct WaveSlot {
    bool inUse;
    int32_t kind;
    uint8_t* data;  // the loaded sound (owned), null when none
    int64_t size;
};

// Counts free slots too; only Wave_Clear lowers it.
int32_t g_waveCount = 0;
WaveSlot* g_waves = nullptr;

ResourceTable<CLegacySound> g_sounds("sound");

// The sound hardware's load: the slot keeps its own copy of the bytes.
void LoadIntoSlot(int32_t slot, const uint8_t* bytes, int64_t size) {
    // A refused load leaves the slot in use with no data, which Wave_LoadedSize reports as -1. The
    // upper bound is not checked here, so pass an index fresh from Wave_NewSlot.
    if (slot < 0 || !bytes || size <= 0) return;
    auto* copy = static_cast<uint8_t*>(MM_ALLOC(size_t(size), false));
    if (!copy) return;
    std::memcpy(copy, bytes, size_t(size));
    // Overwrites the pointer without freeing an earlier one; the slot must hold no data yet.
    g_waves[slot].data = copy;
    g_waves[slot].size = size;
}

}  // namespace

// ---------------------------------------------------------------------------
// Wave table

int32_t Wave_NewSlot(int32_t kind) {
    // With slots 0 and 1 in use and 2 free, this stops at 2. With all three in use it stops at 3,
    // equal to the count, and the array grows to four.
    int32_t slot = 0;
    while (slot < g_waveCount && g_waves[slot].inUse) ++slot;
    if (slot == g_waveCount) {
        // The result goes to a temporary first, so that on failure the old array and its count
        // stay valid.
        void* grown = MM_REALLOC(g_waves, sizeof(WaveSlot) * size_t(g_waveCount + 1));
        if (!grown) return -1;
        g_waves = static_cast<WaveSlot*>(grown);
        g_waves[slot] = WaveSlot{};
        g_waveCount = slot + 1;
    }
    WaveSlot& w = g_waves[slot];
    w.inUse = true;
    w.data = nullptr;
    w.size = 0;
    // After a request for kind 3, Wave_GetKind reports 1.
    w.kind = kind == 3 ? 1 : kind;
    return slot;
}

int32_t Wave_LoadFromStream(ByteStream* stream, int32_t kind) {
    const int32_t slot = Wave_NewSlot(kind);
    // A null stream still yields a slot, in use but without data.
    if (slot < 0 || !stream || g_waves[slot].kind == 3) return slot;
    const int64_t position = stream->GetPosition();
    const int64_t size = stream->GetSize();
    // At position 4 of a 10-byte stream, the 6 bytes from offset 4 are copied. A stream at its end
    // loads nothing, yet the slot is returned.
    if (stream->GetBuffer() && position >= 0 && position < size)
        LoadIntoSlot(slot, stream->GetBuffer() + position, size - position);
    return slot;
}

int32_t Wave_LoadFromMemory(const void* block, int32_t kind) {
    const int32_t slot = Wave_NewSlot(kind);
    if (slot < 0 || !block) return slot;
    const int32_t stored = g_waves[slot].kind;
    // A request for kind 3 stops here as well, since it was stored as 1.
    if (stored == 1 || stored == 3) return slot;
    int32_t length = 0;
    // Copied out because the block need not be aligned for an int32. The length is in the
    // machine's byte order and does not count its own four bytes; zero or less loads nothing.
    std::memcpy(&length, block, sizeof length);
    LoadIntoSlot(slot, static_cast<const uint8_t*>(block) + sizeof length, length);
    return slot;
}

void Wave_FreeSlot(int32_t slot) {
    if (slot < 0 || slot >= g_waveCount) return;
    WaveSlot& w = g_waves[slot];
    if (w.data) MM_FREE(w.data);
    // Clearing the slot makes its index available to the next Wave_NewSlot and makes a second free
    // harmless.
    w = WaveSlot{};
}

int32_t Wave_Count() { return g_waveCount; }
bool Wave_InUse(int32_t slot) { return slot >= 0 && slot < g_waveCount && g_waves[slot].inUse; }
int32_t Wave_GetKind(int32_t slot) { return (slot >= 0 && slot < g_waveCount) ? g_waves[slot].kind : -1; }
int64_t Wave_LoadedSize(int32_t slot) {
    return (slot >= 0 && slot < g_waveCount && g_waves[slot].data) ? g_waves[slot].size : -1;
}

// Hardware ids handed out before this no longer name a slot, so sounds that hold one must go
// first.
void Wave_Clear() {
    for (int32_t i = 0; i < g_waveCount; ++i)
        if (g_waves[i].data) MM_FREE(g_waves[i].data);
    if (g_waves) MM_FREE(g_waves);
    g_waves = nullptr;
    g_waveCount = 0;
}

// ---------------------------------------------------------------------------
// Legacy sounds

CLegacySound::~CLegacySound() {
    Discard();
    if (m_fileName) MM_FREE(m_fileName);
}

bool CLegacySound::LoadFromFile(const char* fileName, int32_t newKind, bool newPreload) {
    if (!fileName) return false;
    ByteStream file;
    if (!file.LoadFile(fileName, 0)) return false;
    // The new slot is filled before the old one is discarded, so a failure up to here leaves the
    // present sound playable and its fields unchanged.
    const int32_t slot = Wave_LoadFromStream(&file, newKind);
    if (slot < 0) return false;
    Discard();
    // Duplicated before the old name is freed, so the argument may be the stored name itself.
    char* name = String_Duplicate(fileName);
    if (m_fileName) MM_FREE(m_fileName);
    m_fileName = name;
    kind = newKind;
    preload = newPreload;
    hardwareId = slot;
    return true;
}

int32_t CLegacySound::GetHardwareId() {
    if (hardwareId < 0) Restore();
    return hardwareId;
}

void CLegacySound::Discard() {
    if (hardwareId >= 0) Wave_FreeSlot(hardwareId);
    hardwareId = -1;
}

bool CLegacySound::Restore() {
    // Unlike LoadFromFile, this gives up the old slot first: a failed restore leaves the sound
    // discarded, with a negative id. The new slot may have a different index, so fetch the id
    // again after a restore.
    Discard();
    if (!m_fileName) return false;
    ByteStream file;
    if (!file.LoadFile(m_fileName, 0)) return false;
    hardwareId = Wave_LoadFromStream(&file, kind);
    return hardwareId >= 0;
}

void Sound_Init() {
    // Sounds go first: their destructors return their slots while the wave table still exists.
    // Wave_Clear then frees the slots no sound owned.
    g_sounds.FreeAll();
    Wave_Clear();
}

void Sound_FreeAll() {
    g_sounds.FreeAll();
    Wave_Clear();
}

CLegacySound* Sound_Get(int32_t index) { return g_sounds.Get(index); }
bool Sound_IsValid(int32_t index) { return g_sounds.IsValid(index); }
int32_t Sound_FindByName(const char* name) { return g_sounds.FindFirst(name); }
const char* Sound_GetName(int32_t index) { return g_sounds.GetName(index); }
int32_t Sound_Count() { return g_sounds.Count(); }

int32_t Sound_Add(const char* fileName, int32_t kind, bool preload) {
    auto* sound = new CLegacySound();
    // Loading comes before Append, so a failed file never takes up an index.
    if (!sound->LoadFromFile(fileName, kind, preload)) {
        delete sound;
        return -1;
    }
    const int32_t index = g_sounds.Append(sound);
    if (index >= 0) g_sounds.SetName(index, fileName);
    return index;
}

int32_t Sound_Replace(int32_t index, const char* fileName, int32_t kind, bool preload) {
    if (index < 0 || index >= g_sounds.Count()) return 0;
    auto* sound = new CLegacySound();
    // The old sound stays in the table during the load, and a slot it holds stays in use, so the
    // new sound gets another one.
    if (!sound->LoadFromFile(fileName, kind, preload)) {
        delete sound;
        return 0;
    }
    g_sounds.Set(index, sound, fileName);
    return 1;
}

bool Sound_Delete(int32_t index) { return g_sounds.Delete(index); }
