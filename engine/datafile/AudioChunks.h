// The audio chunks of the data file (SOND, AUDO, AGRP), read into the audio
// engine when the game uses it, and the audio engine's two switches taken from
// the options and the command line.
#pragma once

struct DataChunk;

// Registers the three chunks' loaders (the runner's start-up calls it).
void AudioChunks_Register();

// The audio engine's switches: disabled from -noaudio, the new-audio flag
// from the options read so far.
void AudioChunks_ApplySwitches();

// Each loader sets the switches, then hands its chunk to the audio engine
// with the new-audio option on; otherwise SOND and AUDO go to the legacy
// sound layer and AGRP is skipped. False (the load fails) when the chunk
// points past the file.
bool Audio_LoadSoundChunk(DataChunk& chunk);
bool Audio_LoadWaveChunk(DataChunk& chunk);
bool Audio_LoadGroupChunk(DataChunk& chunk);
