// WAV images for sound data: 16-bit PCM samples wrapped in a RIFF WAVE image
// (tests, generated sounds), and a sine tone.
#pragma once

#include <cstdint>
#include <vector>

// Interleaved 16-bit samples of `channels` channels (1 or 2) at `sampleRate`
// frames a second. Empty for other channel counts, a rate of 0 or an image
// of 4 GiB or more.
std::vector<uint8_t> Wav_Encode16(const int16_t* samples, uint32_t frames, uint32_t channels, uint32_t sampleRate);
// A mono sine tone of `frames` frames at `amplitude` (0..1 of full scale).
std::vector<uint8_t> Wav_Tone(double frequency, uint32_t frames, uint32_t sampleRate, double amplitude);
