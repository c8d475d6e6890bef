// What the audio engine takes from the runner for script PCM: script buffers
// found, held and made, the sounds over a buffer's bytes following a move of
// its block, and the play-queue and recording events posted. (The capture
// devices come from the host, which the program installs.)
#pragma once

// Installs them (the runner's sound start-up); Remove takes them out again.
void Runner_InstallAudioBufferServices();
void Runner_RemoveAudioBufferServices();
