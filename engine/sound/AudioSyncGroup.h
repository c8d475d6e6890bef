// The audio engine's layer over the streaming player's sync groups: argument
// checks, then the player's operation; and the two debug switches of the
// audio system, which write the runner's debug overlay word. Main thread only.
#pragma once

#include <cstdint>

// The debug overlay word audio_debug and audio_sync_group_debug write; the
// runner installs its own (null: the switches write nothing).
void Audio_SetDebugOverlayWord(uint32_t* word);
inline constexpr uint32_t kAudioDebugOverlayPage = 0x10;
inline constexpr uint32_t kAudioDebugOverlaySyncPage = 0x20;

int32_t Audio_CreateSyncGroup(bool looping);
void Audio_DestroySyncGroup(int32_t group);
// The channel index within the group, or -1 (off, no such sound, a sound
// that is not streamed or whose audio group is not loaded).
int32_t Audio_PlayInSyncGroup(int32_t group, int32_t soundId);
void Audio_StartSyncGroup(int32_t group);
void Audio_StopSyncGroup(int32_t group);
void Audio_PauseSyncGroup(int32_t group);
void Audio_ResumeSyncGroup(int32_t group);
double Audio_SyncGroupTrackPos(int32_t group);
bool Audio_SyncGroupIsPlaying(int32_t group);  // false when off
// Word = 32 for any group but -1, else 0; the page draws that group.
void Audio_SetSyncGroupDebug(int32_t group);
// Word = 16 when on, else 0.
void Audio_SetDebug(bool on);
// The sync page, drawn by the debug overlay each frame its flag is set.
void Audio_DrawSyncDebug();
