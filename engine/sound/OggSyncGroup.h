// Sync groups of the streaming player: several Ogg sounds decoded in lock-step
// by one "Ogg Sync Thread" per group, mixed in software into 16-bit blocks
// and played on the group's own library source, each sound re-aligned to the
// group's frame count before every block so layers stay sample-aligned.
// The main thread only writes commands under the group's "OggMutex".
#pragma once

#include <cstdint>

#include "engine/sound/SoundAsset.h"

struct SOggChannelPosition;

// Player operations (main thread). g is a slot of the group table.
// A new group in the first free slot, its thread started with capacity
// channels / threads of the player; -1 when it cannot start.
int32_t COggAudio_CreateSyncGroup(bool loop);
void COggAudio_DestroySyncGroup(int32_t g);
void COggAudio_StartSyncGroup(int32_t g);
void COggAudio_StopSyncGroup(int32_t g);
void COggAudio_PauseSyncGroup(int32_t g);
void COggAudio_ResumeSyncGroup(int32_t g);
bool COggAudio_IsSyncGroupPlaying(int32_t g);
// Seconds played by the group; -1 for an invalid or empty slot.
double COggAudio_GetSyncGroupPosition(int32_t g);

// Adds a sound as the group's next channel; the channel index, -1 for an
// invalid group or one already full (which prints a line and counts nothing).
int32_t COggAudio_AddSyncGroupSound(int32_t g, CSoundAsset* sound, bool loop, float startSeconds, uint32_t mask);
// The channel `index` of group g, for track positions. False when none.
bool COggAudio_FindSyncChannel(int32_t g, int32_t index, SOggChannelPosition* out);

// The per-frame step of the player's tick: prints each group's error text
// after "(%d): " and frees groups whose thread finished.
void COggAudio_TickSyncGroups();
// Stops and frees every group (player shut-down).
void COggAudio_DestroySyncGroups();

// The group table's used count, and what the debug page shows of a group.
int32_t COggAudio_SyncGroupCount();
struct SyncGroupDebugInfo {
    int32_t source = 0;          // the group's library source
    int32_t added = 0;           // sounds added (never beyond the capacity)
    int32_t restarts = 0;        // times the source starved and was played again
    int64_t framesQueued = 0;
};
bool COggAudio_SyncGroupInfo(int32_t g, SyncGroupDebugInfo* out);
struct SyncChannelDebugInfo {
    const CSoundAsset* sound = nullptr;
    int64_t length = 0;          // the stream's total frames (largest 64-bit value before it opens)
};
bool COggAudio_SyncChannelInfo(int32_t g, int32_t channel, SyncChannelDebugInfo* out);

// Loop passes the group's thread has finished (0 for none): a pass that
// starts after a change has seen it.
uint64_t COggAudio_SyncGroupPasses(int32_t g);
