// The music player of the legacy sound layer: one music file at a time on a
// library source of its own. This platform has no media-control service and
// no mp3 decoder among its libraries, so a music file is played when it holds
// Ogg Vorbis (through the engine's own streaming, MIDI names already turned
// into .mp3 by the layer) and refused with the player's error line otherwise.
// Main thread only.
#pragma once

#include <cstdint>

void MP3_Init();
void MP3_Tick();   // prints the stream's worker errors
// Stops and closes the music and frees the player's source and thread.
void MP3_Quit();
// Opens the file (a path beginning with '/' or '\' as it is, else in the
// game folder; either way only inside the game's bundle) and plays it,
// looping when asked, at the layer's music volume. A file that cannot be
// read as Ogg Vorbis prints "error opening mp3 file %s - %s\n".
void MP3_Play(const char* path, bool loop);
// Nothing while no music is open.
void MP3_SetVolume(float volume);
// Playing or paused.
bool MP3_IsPlaying();
// Playing only (the layer's question).
bool MP3_IsPlayingOnly();
// Stops and closes the open music (one that ended by itself too).
void MP3_Stop();
// The number of the open music (0 when none): each play opens the next.
int32_t MP3_Alias();
// The player's source (0 before the first play) and its stream's worker
// passes, for tests.
int32_t MP3_Source();
uint64_t MP3_StreamPasses();
