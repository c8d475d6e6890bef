// The music player of the legacy sound layer: one mp3 file at a time,
// decoded by the MPEG audio decoder and streamed onto a library source of
// its own (MIDI names already turned into .mp3 by the layer). Each play
// opens the music under the next number; a stop closes it and the numbering
// starts again. Failures print the player's lines with the decoder's text.
// Main thread only.
#pragma once

#include <cstdint>

void MP3_Init();
void MP3_Tick();   // prints the stream's decoding errors
// Stops and closes the music and frees the player's source and thread.
void MP3_Quit();
// Opens the file (a path beginning with '/' or '\' as it is, else in the
// game folder; either way only inside the game's bundle) under the next
// number and plays it, looping when asked, at the layer's music volume. A
// music still playing is replaced. A file that does not open, is no regular
// file (refused at once: a pipe would keep the open waiting) or holds no
// MPEG audio prints "error opening mp3 file %s - %s\n" and plays nothing.
void MP3_Play(const char* path, bool loop);
// Nothing while no music is open; else the gain is the volume in whole
// thousandths.
void MP3_SetVolume(float volume);
// Playing or paused.
bool MP3_IsPlaying();
// Playing only (the layer's question).
bool MP3_IsPlayingOnly();
// Nothing while no music is open or while it is not playing (one that ended
// by itself stays open); else stops and closes it: number 0.
void MP3_Stop();
// The number of the open music (0 when none).
int32_t MP3_Alias();
// The player's source (0 before the first play) and its stream's worker
// passes, for tests.
int32_t MP3_Source();
uint64_t MP3_StreamPasses();
