// Audio groups: group 0's sound data lives in the game data file and is
// always loaded; group n's lives in "audiogroup<n>.dat" in the game bundle,
// read on request and readied by a loader thread. Main thread only, apart
// from the loader thread's progress.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/sound/SoundAsset.h"

enum AudioGroupState : int32_t {
    kAudioGroupUnloaded = 0,
    kAudioGroupLoading = 1,
    kAudioGroupLoaded = 2,
    kAudioGroupUnloading = 3,
};

// Reads AGRP (count, then offsets from the file start; each entry's first
// field is its name's offset). False when an offset or name lies past the
// file. Prints "AudioGroup_Load()\n".
bool AudioGroup_Load(const uint8_t* chunk, uint32_t chunkSize, const uint8_t* fileBase, size_t fileSize);
// Fills the groups' sound lists from the asset table.
void AudioGroup_BuildLists();
bool AudioGroup_LoadFile(int32_t group);
// The rest of a load once the file is read (memory-manager block, taken
// over): the file is checked (tag, chunk size and entry count inside it,
// every sound's audio index inside the list, every entry inside the file),
// else "Format error loading <fileName>" and the group stays Unloaded.
bool AudioGroup_BindFile(int32_t group, char* file, size_t length, const char* fileName);
bool AudioGroup_Unload(int32_t group);
bool AudioGroup_IsLoaded(int32_t group);
double AudioGroup_Progress(int32_t group);
const char* AudioGroup_GetName(int32_t group);   // "<undefined>" when none
int32_t AudioGroup_Count();
AudioGroupState AudioGroup_GetState(int32_t group);   // Unloaded outside the table
// Step 3 of the audio tick: finishes unloads and loads.
void AudioGroup_Tick();
void Audio_StopGroup(int32_t group);
void Audio_SetGroupGain(int32_t group, float gain, int32_t milliseconds);
// Frees every group record (Audio_Quit).
void AudioGroup_DestroyAll();

// A finished load is announced by an asynchronous event that the runner
// posts; it installs the poster at start-up.
using AudioGroupLoadedPoster = void (*)(int32_t group);
void AudioGroup_SetLoadedPoster(AudioGroupLoadedPoster poster);

// Counts one more sound readied by the current load of a group and updates
// its progress under the loader thread's lock (Audio_PrepareGroup calls it
// after each sound, on the loader thread).
void AudioGroup_NotePrepared(int32_t group);
// The loader thread's body: readies the group it was started with.
struct Thread;
uint32_t AudioGroup_LoadThreadMain(Thread* thread);
