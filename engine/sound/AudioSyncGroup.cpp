// The sync-group built-ins' checks before the streaming player's operations,
// and the audio debug switches.
#include "engine/sound/AudioSyncGroup.h"

#include <cstring>

#include "engine/io/LoadSavePaths.h"
#include "engine/platform/Fatal.h"
#include "engine/sound/AudioDebugPages.h"
#include "engine/sound/AudioGroup.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/OggAudio.h"
#include "engine/sound/OggSyncGroup.h"

namespace {

// Passes sync-group operations on to the streaming player, adding its own checks where a sound is
// queued and where the play state is asked for. A sound to be queued must exist, be streamed and
// have its audio group loaded; its bundle path is then filled in if needed, and the player gets
// the sound. The two debug switches share one overlay word, so the later write replaces the
// earlier, and without an installed word they write nothing there.
uint32_t* g_overlayWord = nullptr;

void WriteOverlay(uint32_t value) {
    if (g_overlayWord) *g_overlayWord = value;
}

}  // namespace

void Audio_SetDebugOverlayWord(uint32_t* word) { g_overlayWord = word; }

int32_t Audio_CreateSyncGroup(bool looping) {
    const int32_t group = COggAudio_CreateSyncGroup(looping);
    // Takes the error left pending by the creation, so that it is printed under this name and not
    // by a later check.
    Audio_CheckError("Audio_CreateSyncGroup");
    return group;
}

void Audio_DestroySyncGroup(int32_t group) { COggAudio_DestroySyncGroup(group); }

int32_t Audio_PlayInSyncGroup(int32_t group, int32_t soundId) {
    if (Audio_IsOff()) return -1;
    CSoundAsset* sound = Audio_GetSound(soundId);
    if (!sound) {
        DebugConsole_Output("Error: no sound exists for soundid %d\n", soundId);
        return -1;
    }
    if (!CSoundAsset_IsStreamed(sound)) {
        DebugConsole_Output("Error: cannot play uncompressed sounds in a sync group\n");
        return -1;
    }
    if (!AudioGroup_IsLoaded(sound->groupId)) {
        DebugConsole_Output("%s: Audio Group %d is not loaded\n", sound->name ? sound->name : "", sound->groupId);
        return -1;
    }
    // Done once per sound: the path stays on its record and later plays skip this block. When the
    // bundle lacks the file, resolvedPath stays null and the sound still goes to the player.
    if (sound->streamFromFile && !sound->resolvedPath && sound->fileName) {
        char path[1024];
        LoadSave_ResolveBundlePath(path, sizeof path, sound->fileName);
        if (path[0] != '\0' && LoadSave_BundleFileExists(sound->fileName)) {
            // The sound record frees its texts with delete[].
            const size_t n = std::strlen(path) + 1;
            sound->resolvedPath = new char[n];
            std::memcpy(sound->resolvedPath, path, n);
        }
    }
    return COggAudio_Get()->PlaySound(-1, sound, false, 0.0f, 1, group);
}

void Audio_StartSyncGroup(int32_t group) { COggAudio_StartSyncGroup(group); }
void Audio_StopSyncGroup(int32_t group) { COggAudio_StopSyncGroup(group); }
void Audio_PauseSyncGroup(int32_t group) { COggAudio_PauseSyncGroup(group); }
void Audio_ResumeSyncGroup(int32_t group) { COggAudio_ResumeSyncGroup(group); }
double Audio_SyncGroupTrackPos(int32_t group) { return COggAudio_GetSyncGroupPosition(group); }

bool Audio_SyncGroupIsPlaying(int32_t group) {
    if (Audio_IsOff()) return false;
    return COggAudio_IsSyncGroupPlaying(group);
}

void Audio_SetSyncGroupDebug(int32_t group) {
    // Replaces the whole word, so choosing group -1 also clears the page that Audio_SetDebug
    // turned on.
    WriteOverlay(group != -1 ? kAudioDebugOverlaySyncPage : 0);
    COggAudio_SetDebugGroup(group);
}

void Audio_SetDebug(bool on) { WriteOverlay(on ? kAudioDebugOverlayPage : 0); }

void Audio_DrawSyncDebug() { COggAudio_DrawSyncDebug(); }
