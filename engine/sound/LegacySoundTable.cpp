// The legacy sound table: its sounds, read from the data file or added at run
// time, loaded into the sound hardware's wave slots.
#include "engine/sound/LegacySoundTable.h"

#include <cstring>

#include "engine/code/ResourceTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/io/ByteStream.h"
#include "engine/io/FileSupport.h"
#include "engine/platform/Fatal.h"
#include "engine/sound/AudioMain.h"

namespace {

// Keeps the legacy sounds by index and loads each from its bytes into a wave slot of the sound
// hardware. The data file is taken in order: Sound_Init builds the entries, Wave_Init points them
// at their wave bytes, then Sound_RestoreAll loads those marked preload, while the rest load when
// their hardware id is asked for. Wave bytes are pointed to and not copied, so the data file must
// stay in memory as long as its sounds can be restored. A sound added at run time owns a stream
// with its file instead.
ResourceTable<CLegacySound> g_sounds("sound");

// Built byte by byte, lowest first, so neither the alignment of the address nor the host's byte
// order matters.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float F32(const uint8_t* p) {
    const uint32_t bits = U32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A text of the data file at `offset` (0: none); false when it does not end inside the file.
bool FileText(const uint8_t* file, size_t fileSize, uint32_t offset, const char** out) {
    *out = nullptr;
    if (offset == 0) return true;
    if (offset >= fileSize) return false;
    // Looks for the closing zero only within the file, so string functions used on the text later
    // cannot run past its end.
    if (!std::memchr(file + offset, 0, fileSize - offset)) return false;
    *out = reinterpret_cast<const char*>(file + offset);
    return true;
}

char* CopyOrNull(const char* text) { return text ? String_Duplicate(text) : nullptr; }

void FreeText(char*& text) {
    if (text) MM_FREE(text);
    text = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Legacy sounds

CLegacySound::~CLegacySound() { Reset(); }

void CLegacySound::Reset() {
    // The slot goes first, before the texts and the stream it was loaded from.
    Discard();
    kind = -1;
    FreeText(m_extension);
    FreeText(m_fileName);
    if (m_file) m_file->Delete();
    m_file = nullptr;
    m_fileLength = 0;
    volume = 1.0;
    effects = 0;
    pan = 0.0;
    preload = true;
}

bool CLegacySound::InitFromChunk(const uint8_t* entry, const uint8_t* file, size_t fileSize) {
    Reset();
    const char* extension = nullptr;
    const char* fileName = nullptr;
    // Both texts are checked before any field is set, so a refused entry stays as Reset left it.
    if (!FileText(file, fileSize, U32(entry + 8), &extension) || !FileText(file, fileSize, U32(entry + 12), &fileName))
        return false;
    kind = static_cast<int32_t>(U32(entry + 4));
    // Copied because Reset releases these texts with MM_FREE, which must not be given a pointer
    // into the data file.
    m_extension = CopyOrNull(extension);
    m_fileName = CopyOrNull(fileName);
    effects = static_cast<int32_t>(U32(entry + 16));
    volume = F32(entry + 20);
    pan = F32(entry + 24);
    preload = U32(entry + 28) != 0;
    audioIndex = static_cast<int32_t>(U32(entry + 32));
    return true;
}

bool CLegacySound::LoadFromFile(const char* path, int32_t newKind, bool newPreload) {
    Reset();
    if (!path) return false;
    auto* stream = new ByteStream();
    if (!stream) return false;
    if (!stream->LoadFile(path, 0)) {
        stream->Delete();
        return false;
    }
    m_extension = File_GetExtension(path);
    m_fileName = File_GetName(path);
    // The sound owns the stream from here: Restore can load from it again after a Discard, and
    // Reset deletes it.
    m_file = stream;
    m_fileLength = stream->GetSize();
    kind = newKind;
    preload = newPreload;
    // Comes last because Restore reads the kind, texts and stream set above. Its result is not
    // passed on: true means the file was read, not that a slot was obtained.
    if (preload) Restore();
    return true;
}

int32_t CLegacySound::Restore() {
    // A sound restored while loaded lets its old slot go first.
    Discard();
    // -noaudio: nothing is ever loaded.
    if (Audio_IsDisabled()) return hardwareId;
    SoundHardware_SetLoadName(m_fileName);
    // Kind 0 is kept out, so an .mp3 of that kind is loaded from its bytes below.
    if (kind != 0 && m_extension && std::strncmp(m_extension, ".mp3", 4) == 0) {
        // Music plays by its file name; its slot holds no sound.
        hardwareId = Wave_LoadFromMemory(nullptr, kind);
        return hardwareId;
    }
    if (kind >= 0 && kind <= 2) {
        // The id is -1 after Discard, so a sound without bytes reports as not loaded but keeps its
        // kind.
        if (!waveData && !m_file) return hardwareId;
        hardwareId = waveData ? Wave_LoadFromMemory(waveData, kind) : Wave_LoadFromStream(m_file, m_fileLength, kind);
        // A failed load changes the sound's kind itself: the next test then asks for a slot
        // without data, and later restores skip the bytes.
        if (hardwareId == -1) kind = 3;
    }
    if (kind == 3) hardwareId = Wave_LoadFromMemory(nullptr, 3);
    // The volume lives on the sound and is applied after each such load, as a reload may land in
    // another slot.
    if (hardwareId >= 0) Sound_SetVolume(hardwareId, static_cast<float>(volume), 0);
    return hardwareId;
}

void CLegacySound::RestoreIfPreloaded() {
    if (preload) Restore();
}

void CLegacySound::Discard() {
    if (hardwareId >= 0) Wave_FreeSlot(hardwareId);
    hardwareId = -1;
}

int32_t CLegacySound::GetHardwareId() {
    // A failed load leaves the id negative, so the next call tries again.
    if (hardwareId < 0) Restore();
    return hardwareId;
}

// ---------------------------------------------------------------------------
// The table

void Sound_Init() {
    // Sounds go before the wave table, because a sound's destructor still hands back its slot.
    g_sounds.FreeAll();
    Wave_Clear();
}

bool Sound_Init(const uint8_t* chunk, uint32_t chunkSize, const uint8_t* file, size_t fileSize) {
    DebugConsole_Output("Sound_Init()\n");
    g_sounds.FreeAll();
    if (chunkSize < 4) return false;
    const uint32_t count = U32(chunk);
    // Dividing avoids the 32-bit overflow that count * 4 could have; a chunk of 12 bytes holds at
    // most (12 - 4) / 4 = 2 offsets.
    if (count > (chunkSize - 4) / 4) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = U32(chunk + 4 + 4 * i);
        // Offset 0 still takes up an empty slot, so the sounds after it keep their indexes.
        auto* sound = offset != 0 ? new CLegacySound() : nullptr;
        const int32_t index = g_sounds.Append(sound);
        if (index < 0) return false;
        if (!sound) continue;
        const char* name = nullptr;
        // Testing the offset against fileSize first keeps the unsigned subtraction from wrapping;
        // only then is the 36-byte entry read.
        if (offset > fileSize || fileSize - offset < 36 || !FileText(file, fileSize, U32(file + offset), &name) ||
            !sound->InitFromChunk(file + offset, file, fileSize))
            return false;
        g_sounds.SetName(index, name);
    }
    return true;
}

bool Wave_Init(const uint8_t* chunk, uint32_t chunkSize, const uint8_t* file, size_t fileSize) {
    DebugConsole_Output("Wave_Init()\n");
    if (chunkSize < 4) return false;
    const uint32_t count = U32(chunk);
    if (count > (chunkSize - 4) / 4) return false;
    for (int32_t i = 0; i < g_sounds.Count(); ++i) {
        CLegacySound* sound = g_sounds.Get(i);
        if (!sound) continue;
        sound->waveData = nullptr;
        if (sound->audioIndex < 0) continue;
        if (static_cast<uint32_t>(sound->audioIndex) >= count) {
            // Sounds of kinds played by name need no data.
            if (sound->kind == 0 || sound->kind == 2) return false;
            continue;
        }
        const uint32_t offset = U32(chunk + 4 + 4 * static_cast<uint32_t>(sound->audioIndex));
        if (offset == 0) continue;
        // The 4 length bytes must fit, then the data they announce: at offset 100 in a file of 200
        // bytes the length may be at most 96.
        if (offset > fileSize || fileSize - offset < 4 || U32(file + offset) > fileSize - offset - 4) return false;
        sound->waveData = file + offset;
    }
    return true;
}

void Sound_RestoreAll() {
    for (int32_t i = 0; i < g_sounds.Count(); ++i)
        if (CLegacySound* sound = g_sounds.Get(i)) sound->RestoreIfPreloaded();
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
    const int32_t index = g_sounds.Append(sound);
    if (index < 0) return -1;
    g_sounds.SetName(index, fileName);
    return sound->LoadFromFile(fileName, kind, preload) ? index : -1;
}

int32_t Sound_Replace(int32_t index, const char* fileName, int32_t kind, bool preload) {
    if (index < 0 || index >= g_sounds.Count()) return 0;
    // Loaded before the table is touched, so on failure only the new object has to be deleted.
    auto* sound = new CLegacySound();
    if (!sound->LoadFromFile(fileName, kind, preload)) {
        delete sound;
        return 0;
    }
    // The old sound lets its slot go; the name stays.
    const char* name = g_sounds.NameOf(index);
    // The name belongs to the slot being replaced, so Set is given a copy; freeing that copy
    // afterwards relies on Set keeping its own.
    char* kept = name ? String_Duplicate(name) : nullptr;
    g_sounds.Set(index, sound, kept);
    if (kept) MM_FREE(kept);
    return 1;
}

bool Sound_Delete(int32_t index) { return g_sounds.Delete(index); }
