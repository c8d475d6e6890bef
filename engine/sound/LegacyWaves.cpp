// The legacy sound layer's wave slots and the playback behind its sound_*
// built-ins.
#include "engine/sound/LegacyWaves.h"

#include <cstring>

#include "engine/io/ByteStream.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sound/AudioMain.h"

namespace {

// Keeps a growable table of sound slots and routes playback by file name or by slot. Loading takes
// a slot first and then tries to fill it, so a slot can be in use with no record, and playback
// calls then pass over it. Names that end in a music extension go to the hardware's music calls;
// other names fall back to the record in the slot. The playback calls check for disabled audio and
// missing hardware before they touch the table.
struct WaveSlot {
    bool inUse;
    int32_t kind;
    // Owned by the slot: freeing the slot or releasing all records gives it back, and null means
    // nothing was loaded.
    SoundHardwareRecord* record;
};

// The length of g_slots, counting free slots as well as used ones; the two change together.
int32_t g_count = 0;
WaveSlot* g_slots = nullptr;

bool EndsWith(const char* name, const char* ending) {
    if (!name) return false;
    const size_t n = std::strlen(name), e = std::strlen(ending);
    // The length test comes first so the pointer never falls before the name. "a.mp3" (5) against
    // ".mp3" (4) compares from offset 1, while "mp3" (3) is refused. Case matters.
    return n >= e && std::strcmp(name + n - e, ending) == 0;
}

// The record of a valid slot, or null (music and multimedia slots have none).
SoundHardwareRecord* RecordOf(int32_t slot) {
    return (slot >= 0 && slot < g_count && g_slots[slot].inUse) ? g_slots[slot].record : nullptr;
}

SoundHardware* Hardware() { return Sound_Hardware(); }

void LoadInto(int32_t slot, const void* image, int64_t length) {
    SoundHardware* hardware = Hardware();
    if (!hardware || !image || length <= 0 || length > INT32_MAX) return;
    g_slots[slot].record = hardware->Load(image, static_cast<int32_t>(length));
}

}  // namespace

int32_t Wave_NewSlot(int32_t kind) {
    int32_t slot = 0;
    while (slot < g_count && g_slots[slot].inUse) ++slot;
    if (slot == g_count) {
        // The result goes into a local first, so a failed growth leaves the table and its count as
        // they were. Growing may move the array: keep slot indexes across this call, never
        // pointers to slots.
        void* grown = MM_REALLOC(g_slots, sizeof(WaveSlot) * size_t(g_count + 1));
        if (!grown) return -1;
        g_slots = static_cast<WaveSlot*>(grown);
        g_count = slot + 1;
    }
    // Writes the whole slot, because a reused or newly grown one holds no meaningful values yet.
    g_slots[slot] = WaveSlot{true, kind == 3 ? 1 : kind, nullptr};
    return slot;
}

int32_t Wave_LoadFromMemory(const void* block, int32_t kind) {
    const int32_t slot = Wave_NewSlot(kind);
    if (slot < 0 || !block) return slot;
    const int32_t stored = g_slots[slot].kind;
    if (stored == 1 || stored == 3) return slot;
    uint32_t length = 0;
    // Copied out rather than read through a cast, so the block needs no particular alignment. The
    // image starts right after these four bytes.
    std::memcpy(&length, block, sizeof length);
    LoadInto(slot, static_cast<const uint8_t*>(block) + sizeof length, length);
    return slot;
}

int32_t Wave_LoadFromStream(ByteStream* stream, int64_t length, int32_t kind) {
    const int32_t slot = Wave_NewSlot(kind);
    if (slot < 0 || !stream || g_slots[slot].kind == 3) return slot;
    // The file's own length: the stream's capacity may be larger.
    if (length > stream->GetSize()) length = stream->GetSize();
    LoadInto(slot, stream->GetBuffer(), length);
    return slot;
}

void Wave_FreeSlot(int32_t slot) {
    if (slot < 0 || slot >= g_count) return;
    WaveSlot& w = g_slots[slot];
    if (w.record) {
        // Without hardware there is nothing to release the sound through, so just the record's
        // memory is returned.
        if (SoundHardware* hardware = Hardware()) hardware->Free(w.record);
        else MM_FREE(w.record);
    }
    // Clearing the record makes a second free harmless. The table does not shrink, so the other
    // slots keep their indexes.
    w = WaveSlot{};
}

int32_t Wave_Count() { return g_count; }
bool Wave_InUse(int32_t slot) { return slot >= 0 && slot < g_count && g_slots[slot].inUse; }
int32_t Wave_GetKind(int32_t slot) { return (slot >= 0 && slot < g_count) ? g_slots[slot].kind : -1; }
SoundHardwareRecord* Wave_GetRecord(int32_t slot) { return RecordOf(slot); }

int64_t Wave_LoadedSize(int32_t slot) {
    const SoundHardwareRecord* r = RecordOf(slot);
    if (!r) return -1;
    // Preset so that a query that writes nothing also answers -1.
    int32_t size = -1;
    alGetBufferi(r->buffer, AL_SIZE, &size);
    return size;
}

void Wave_ReleaseRecords() {
    SoundHardware* hardware = Hardware();
    for (int32_t i = 0; i < g_count; ++i) {
        if (!g_slots[i].record) continue;
        if (hardware) hardware->Free(g_slots[i].record);
        else MM_FREE(g_slots[i].record);
        // The slot stays in use with its kind; the null record keeps a later Wave_Clear from
        // freeing it twice.
        g_slots[i].record = nullptr;
    }
}

void Wave_Clear() {
    for (int32_t i = 0; i < g_count; ++i) Wave_FreeSlot(i);
    MM_FREE(g_slots);
    g_slots = nullptr;
    g_count = 0;
}

void Wave_Play(const char* fileName, int32_t slot, bool loop) {
    SoundHardware* hardware = Hardware();
    if (Audio_IsDisabled() || !hardware) return;
    // The name decides before the slot does, so a music name never plays the slot's record. A null
    // name matches no ending and goes to the slot.
    if (EndsWith(fileName, ".mp3")) {
        hardware->PlayMP3(fileName, loop);
    } else if (EndsWith(fileName, ".mid") || EndsWith(fileName, ".midi")) {
        hardware->PlayMIDI(fileName, loop);
    } else if (SoundHardwareRecord* r = RecordOf(slot)) {
        hardware->Play(r, loop);
    }
}

bool Wave_IsPlaying(const char* fileName, int32_t slot) {
    SoundHardware* hardware = Hardware();
    if (Audio_IsDisabled() || !hardware) return false;
    const char* music = SoundHardware_MusicName();
    // An empty music name matches nothing; otherwise an empty file name would be taken for the
    // music.
    if (fileName && music[0] != '\0' && std::strcmp(fileName, music) == 0) return hardware->PlayingMP3();
    SoundHardwareRecord* r = RecordOf(slot);
    return r && hardware->Playing(r);
}

void Sound_Stop(const char* fileName, int32_t slot) {
    SoundHardware* hardware = Hardware();
    if (Audio_IsDisabled() || !hardware) return;
    const char* music = SoundHardware_MusicName();
    if (fileName && music[0] != '\0' && std::strcmp(fileName, music) == 0) {
        hardware->StopMusic();
        return;
    }
    if (SoundHardwareRecord* r = RecordOf(slot)) hardware->Stop(r);
}

void Sound_SetVolume(int32_t slot, float value, int32_t milliseconds) {
    SoundHardware* hardware = Hardware();
    if (Audio_IsDisabled() || !hardware || !Wave_InUse(slot)) return;
    // A null record addresses the music. Kind 3 was stored as 1, so those slots come here too.
    if (g_slots[slot].kind == 1) hardware->SetVolume(nullptr, value, milliseconds);
    else if (SoundHardwareRecord* r = RecordOf(slot)) hardware->SetVolume(r, value, milliseconds);
}

void Sound_SetGlobalVolume(float value) {
    SoundHardware* hardware = Hardware();
    if (Audio_IsDisabled() || !hardware) return;
    hardware->SetMasterVolume(value);
}

void Wave_StopSlot(int32_t slot) {
    SoundHardware* hardware = Hardware();
    if (Audio_IsDisabled() || !hardware) return;
    if (SoundHardwareRecord* r = RecordOf(slot)) hardware->Stop(r);
}

void Wave_StopMusic() {
    SoundHardware* hardware = Hardware();
    if (Audio_IsDisabled() || !hardware) return;
    hardware->StopMusic();
}
