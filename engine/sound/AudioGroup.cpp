// Audio groups: the table read from AGRP, group files read on request and
// readied on a loader thread, and the tick that finishes loads and unloads.
#include "engine/sound/AudioGroup.h"

#include <cstdio>
#include <cstring>

#include "engine/io/LoadSavePaths.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/OggAudio.h"
#include "engine/sound/ZNOpenAL.h"

namespace {

// Keeps the table of audio groups and moves each one through unloaded, loading, loaded and
// unloading. AudioGroup_Load builds the table and AudioGroup_BuildLists attaches the sounds; both
// must run before a group file is loaded. AudioGroup_BindFile checks a group file, points the
// sounds into it and starts a loader thread to ready them, while AudioGroup_Unload starts soft
// stops. AudioGroup_Tick completes both directions, so a load or unload asked for here is finished
// by a later tick. A group owns its file bytes, and its sounds hold borrowed pointers into them
// until ForgetFileData clears those.
struct CAudioGroup {
    AudioGroupState state = kAudioGroupUnloaded;
    int32_t index = 0;
    int32_t soundCount = 0;
    // Entries of sounds filled so far, at most soundCount. Loops over the list run to this number,
    // so a list that could not be allocated is never touched.
    int32_t listFill = 0;
    int32_t preparedCount = 0;   // written by the loader thread
    int32_t progress = 0;        // 0..100, under the thread's lock
    char* fileData = nullptr;    // the whole group file while loaded
    char* name = nullptr;
    Thread* thread = nullptr;    // made on the first load, kept for later ones
    // Borrowed pointers: the records belong to the asset table, and DestroyGroup frees just the
    // array.
    CSoundAsset** sounds = nullptr;
};

CAudioGroup** g_groups = nullptr;
int32_t g_groupCount = 0;
AudioGroupLoadedPoster g_loadedPoster = nullptr;

constexpr uint32_t kAudoTag = 0x4F445541;   // "AUDO"
// The tag is read at byte 8, the chunk size at 12 and the entry count at 16, so 16 + 4 = 20 bytes
// must exist before the header is read.
constexpr size_t kGroupFileHeader = 20;     // header, tag, chunk size, entry count

const char* StateText(AudioGroupState state) {
    switch (state) {
        case kAudioGroupUnloaded: return "Unloaded";
        case kAudioGroupLoading: return "Loading...";
        case kAudioGroupLoaded: return "Loaded";
        case kAudioGroupUnloading: return "Unloading...";
    }
    return "Unloaded";
}

void SetState(CAudioGroup* group, AudioGroupState state) {
    group->state = state;
    DebugConsole_Output("Audio group %d -> %s\n", group->index, StateText(state));
}

CAudioGroup* GroupAt(int32_t group) {
    if (group < 0 || group >= g_groupCount) return nullptr;
    return g_groups[group];
}

// Little-endian and byte by byte, so the offset needs no alignment: 14 00 00 00 reads as 20.
uint32_t LoadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// True when a zero-terminated text starts at `offset` and ends inside the file.
bool TextInFile(const uint8_t* fileBase, size_t fileSize, uint32_t offset) {
    // Must come before the search, since fileSize - offset would wrap around for an offset past
    // the end.
    if (offset >= fileSize) return false;
    return std::memchr(fileBase + offset, 0, fileSize - offset) != nullptr;
}

char* CopyText(const char* text) {
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MM_ALLOC(n, false));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

void DestroyGroup(CAudioGroup* group) {
    if (!group) return;
    // The thread is joined first because its body still reads this record and writes its progress.
    if (group->thread) {
        group->thread->Join();
        delete group->thread;
    }
    MM_FREE(group->sounds);
    MM_FREE(group->fileData);
    MM_FREE(group->name);
    delete group;
}

int32_t ReadProgress(CAudioGroup* group) {
    // The lock lives in the Thread, so a group that has not started a load has none to take and no
    // second writer either.
    if (!group->thread) return group->progress;
    MutexLock lock(group->thread->m_termMutex);
    return group->progress;
}

}  // namespace

bool AudioGroup_Load(const uint8_t* chunk, uint32_t chunkSize, const uint8_t* fileBase, size_t fileSize) {
    DebugConsole_Output("AudioGroup_Load()\n");
    // Drops the old table first, so a failed load leaves no groups at all.
    AudioGroup_DestroyAll();
    if (!chunk || !fileBase || chunkSize < 4) return false;
    const uint32_t count = LoadU32(chunk);
    // The product is taken in 64 bits: a count of 0x40000001 times 4 would wrap to 4 in 32 bits
    // and pass.
    if (static_cast<uint64_t>(count) * 4 > chunkSize - 4) return false;
    // Check every entry before building anything, so a bad file leaves no table.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = LoadU32(chunk + 4 + 4 * i);
        if (static_cast<uint64_t>(entry) + 4 > fileSize) return false;
        const uint32_t nameOffset = LoadU32(fileBase + entry);
        if (nameOffset != 0 && !TextInFile(fileBase, fileSize, nameOffset)) return false;
    }
    // No groups is a valid result. AudioGroup_Count then gives 0, which makes Audio_WAVs put the
    // sounds into group 0.
    if (count == 0) return true;
    g_groups = static_cast<CAudioGroup**>(MM_ALLOC(static_cast<size_t>(count) * sizeof(CAudioGroup*), true));
    if (!g_groups) return false;
    g_groupCount = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        CAudioGroup* group = new CAudioGroup;
        group->index = static_cast<int32_t>(i);
        // Read without a check, because the first pass has already proved that the entry and its
        // name lie in the file.
        const uint32_t nameOffset = LoadU32(fileBase + LoadU32(chunk + 4 + 4 * i));
        if (nameOffset != 0) group->name = CopyText(reinterpret_cast<const char*>(fileBase + nameOffset));
        g_groups[i] = group;
    }
    return true;
}

// Two passes: the first counts the sounds of each group, the second allocates lists of exactly
// that size and fills them in asset order. It adds to the counts without resetting them, so it
// runs once per table, after the assets are loaded. A sound whose group is outside the table joins
// no list.
void AudioGroup_BuildLists() {
    if (g_groupCount == 0) return;
    const int32_t soundCount = Audio_SoundCount();
    for (int32_t i = 0; i < soundCount; ++i) {
        const CSoundAsset* sound = Audio_GetAsset(i);
        if (!sound) continue;
        if (CAudioGroup* group = GroupAt(sound->groupId)) {
            ++group->soundCount;
        }
    }
    for (int32_t i = 0; i < soundCount; ++i) {
        CSoundAsset* sound = Audio_GetAsset(i);
        if (!sound) continue;
        CAudioGroup* group = GroupAt(sound->groupId);
        if (!group) continue;
        if (!group->sounds) {
            group->sounds =
                static_cast<CSoundAsset**>(MM_ALLOC(static_cast<size_t>(group->soundCount) * sizeof(CSoundAsset*), true));
            if (!group->sounds) continue;
        }
        if (group->listFill < group->soundCount) group->sounds[group->listFill++] = sound;
    }
}

uint32_t AudioGroup_LoadThreadMain(Thread* thread) {
    // The argument is the group record that AudioGroup_BindFile passed to Start.
    const CAudioGroup* group = static_cast<const CAudioGroup*>(thread->m_argument);
    Audio_PrepareGroup(group->index);
    return 0;
}

void AudioGroup_NotePrepared(int32_t index) {
    CAudioGroup* group = GroupAt(index);
    // Also keeps the division below away from a zero count.
    if (!group || group->soundCount <= 0) return;
    ++group->preparedCount;
    // Rounds down: with three sounds the steps are 33, 66 and 100.
    const int32_t progress = group->preparedCount * 100 / group->soundCount;
    if (group->thread) {
        // The same lock as in ReadProgress, which the main thread uses while the loader thread
        // writes.
        MutexLock lock(group->thread->m_termMutex);
        group->progress = progress;
    } else {
        group->progress = progress;
    }
}

namespace {

// Every sound of the group that reads an entry must name one of the list's:
// a group file is outside input, and an index past its list is a bad file.
bool IndexesInList(const CAudioGroup* group, uint32_t count) {
    for (int32_t i = 0; i < group->listFill; ++i) {
        const CSoundAsset* sound = group->sounds[i];
        if (sound->streamFromFile) continue;  // file streams use no entry
        if (sound->audioIndex < 0 || static_cast<uint32_t>(sound->audioIndex) >= count) return false;
    }
    return true;
}

// Entries bound before a failure, or into a file about to be freed, must not
// keep pointing into it.
void ForgetFileData(CAudioGroup* group) {
    for (int32_t i = 0; i < group->listFill; ++i) {
        CSoundAsset* sound = group->sounds[i];
        sound->dataEntry = nullptr;
        sound->compressedData = nullptr;
        sound->compressedSize = 0;
    }
}

}  // namespace

// Owns the file from the call on: each path either frees it or stores it in the group. The sounds
// are bound here, on the calling thread, so the loader thread starts with every data pointer in
// place.
bool AudioGroup_BindFile(int32_t index, char* file, size_t length, const char* fileName) {
    CAudioGroup* group = GroupAt(index);
    if (!group || group->state != kAudioGroupUnloaded || !file) {
        MM_FREE(file);
        return false;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(file);
    const bool headerFits = length >= kGroupFileHeader;
    const uint32_t chunkSize = headerFits ? LoadU32(bytes + 12) : 0;
    // The chunk (from byte 16) must lie inside the file and hold its count
    // and offsets; Audio_WAVs then checks every entry against the file.
    const bool chunkFits = headerFits && chunkSize != 0 && static_cast<uint64_t>(chunkSize) <= length - 16;
    // Each size is read once the bytes holding it are known to exist, and counts as 0 otherwise.
    // In a 120-byte file the chunk may take up to 104 bytes, which leaves room for (104 - 4) / 4 =
    // 25 offsets.
    const uint32_t count = chunkFits && chunkSize >= 4 ? LoadU32(bytes + 16) : 0;
    bool good = chunkFits && LoadU32(bytes + 8) == kAudoTag && chunkSize >= 4 &&
                static_cast<uint64_t>(count) <= (chunkSize - 4) / 4 && IndexesInList(group, count);
    if (good) {
        MM_FREE(group->fileData);
        group->fileData = file;
        // Starts over from zero, since the record is kept between loads and would otherwise carry
        // on from the last count.
        group->preparedCount = 0;
        group->progress = 0;
        good = Audio_WAVs(bytes + 16, chunkSize, bytes, length, index);
        // The group must let go of the pointer, as the failure path below frees the same block.
        if (!good) group->fileData = nullptr;
    }
    if (!good) {
        DebugConsole_Output("Format error loading %s\n", fileName);
        ForgetFileData(group);
        MM_FREE(file);
        return false;
    }
    // Set before the thread starts, so that a second load request is refused and AudioGroup_Tick
    // watches for the end.
    SetState(group, kAudioGroupLoading);
    if (!group->thread) group->thread = new Thread;
    group->thread->Start(AudioGroup_LoadThreadMain, group, "Audio group load thread", kThreadPriorityNormal);
    return true;
}

bool AudioGroup_LoadFile(int32_t index) {
    if (index == 0) return false;
    CAudioGroup* group = GroupAt(index);
    // A group with no sounds has nothing to load, and one in any state but unloaded must first get
    // back there through the tick.
    if (!group || group->soundCount <= 0 || group->state != kAudioGroupUnloaded) return false;

    char fileName[128];
    std::snprintf(fileName, sizeof fileName, "audiogroup%d.dat", index);
    size_t length = 0;
    char* file = LoadSave_ReadBundleFile(fileName, &length);
    if (!file) {
        DebugConsole_Output("Failed to load %s\n", fileName);
        return false;
    }
    return AudioGroup_BindFile(index, file, length, fileName);
}

bool AudioGroup_Unload(int32_t index) {
    if (index == 0) return false;
    CAudioGroup* group = GroupAt(index);
    if (!group || group->state != kAudioGroupLoaded) return false;
    // From here AudioGroup_IsLoaded is false, so new plays of the group are refused while the old
    // ones fade out.
    SetState(group, kAudioGroupUnloading);
    // Soft stops take a few ticks to end, which is why the data is not freed here but in
    // AudioGroup_Tick.
    Audio_StopGroup(index);
    return true;
}

bool AudioGroup_IsLoaded(int32_t index) {
    if (index == 0) return true;
    const CAudioGroup* group = GroupAt(index);
    return group && group->state == kAudioGroupLoaded;
}

double AudioGroup_Progress(int32_t index) {
    if (index == 0) return 100.0;
    CAudioGroup* group = GroupAt(index);
    if (!group) return 0.0;
    // Unloading reports 0 at once, although the bytes may still be in memory.
    switch (group->state) {
        case kAudioGroupLoaded: return 100.0;
        case kAudioGroupLoading: return static_cast<double>(ReadProgress(group));
        default: return 0.0;
    }
}

const char* AudioGroup_GetName(int32_t index) {
    const CAudioGroup* group = GroupAt(index);
    return group && group->name ? group->name : "<undefined>";
}

int32_t AudioGroup_Count() { return g_groupCount; }

AudioGroupState AudioGroup_GetState(int32_t index) {
    const CAudioGroup* group = GroupAt(index);
    return group ? group->state : kAudioGroupUnloaded;
}

void AudioGroup_Tick() {
    // Starts at 1 because group 0 is neither loaded nor unloaded through this path.
    for (int32_t n = 1; n < g_groupCount; ++n) {
        CAudioGroup* group = g_groups[n];
        if (!group) continue;
        if (group->state == kAudioGroupUnloading) {
            // The bytes go only when no voice and no streaming channel still reads them.
            if (!Audio_GroupHasNoVoices(n) || COggAudio_ReadsGroup(n)) continue;
            for (int32_t i = 0; i < group->listFill; ++i) {
                CSoundAsset* sound = group->sounds[i];
                if (sound->alBuffer > 0 && alIsBuffer(sound->alBuffer)) alDeleteBuffers(1, &sound->alBuffer);
                // Any value not above 0 means no buffer, so Audio_StartVoice will not play the
                // deleted one.
                sound->alBuffer = -1;
            }
            // Before the free, while the pointers still refer to live memory.
            ForgetFileData(group);
            MM_FREE(group->fileData);
            group->fileData = nullptr;
            SetState(group, kAudioGroupUnloaded);
        } else if (group->state == kAudioGroupLoading) {
            // Acquire order makes what the loader thread wrote before it cleared the flag visible
            // here.
            if (!group->thread || group->thread->m_running.load(std::memory_order_acquire)) continue;
            SetState(group, kAudioGroupLoaded);
            group->thread->Join();
            // Comes after the state change, so a receiver that plays a sound straight away finds
            // the group loaded.
            if (g_loadedPoster) g_loadedPoster(n);
        }
    }
}

void Audio_StopGroup(int32_t index) {
    if (Audio_IsOff()) return;
    const int32_t voices = Audio_VoiceCount();
    for (int32_t i = 0; i < voices; ++i) {
        CSoundVoice* voice = Audio_GetVoice(i);
        // Voices already winding down keep their countdown.
        if (!voice || !voice->inUse || voice->stopCountdown != 0) continue;
        const CSoundAsset* sound = Audio_GetSound(voice->soundId);
        if (sound && sound->groupId == index) Audio_StopVoice(voice, false);
    }
}

void Audio_SetGroupGain(int32_t index, float gain, int32_t milliseconds) {
    // Walks the asset table, not the group's list, so it also covers group 0 when there is no
    // group table.
    const int32_t count = Audio_SoundCount();
    for (int32_t i = 0; i < count; ++i) {
        const CSoundAsset* sound = Audio_GetAsset(i);
        if (sound && sound->groupId == index) Audio_SetSoundGain(i, gain, milliseconds);
    }
}

void AudioGroup_DestroyAll() {
    for (int32_t i = 0; i < g_groupCount; ++i) DestroyGroup(g_groups[i]);
    MM_FREE(g_groups);
    g_groups = nullptr;
    g_groupCount = 0;
}

void AudioGroup_SetLoadedPoster(AudioGroupLoadedPoster poster) { g_loadedPoster = poster; }
