// WAV image encoding.
#include "tools/datafile/WavImage.h"

#include <cmath>

#include "engine/code/CrMath.h"

namespace {

// Builds a WAV image in memory by appending a 44-byte header and then the samples, low byte first
// whatever the host's byte order; Wav_Tone computes a sine and hands it to Wav_Encode16.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void Tag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

}  // namespace

std::vector<uint8_t> Wav_Encode16(const int16_t* samples, uint32_t frames, uint32_t channels, uint32_t sampleRate) {
    if ((channels != 1 && channels != 2) || sampleRate == 0) return {};
    const uint64_t dataBytes = uint64_t(frames) * channels * 2;
    // The 64-bit sum cannot wrap here, and passing this check means both size fields below fit in
    // 32 bits.
    if (dataBytes + 44 > UINT32_MAX) return {};
    std::vector<uint8_t> b;
    b.reserve(size_t(44 + dataBytes));
    Tag(b, "RIFF");
    // Counts what follows this field, so 8 less than the image: 100 mono frames give 200 data
    // bytes and 236 here.
    Put32(b, uint32_t(36 + dataBytes));
    Tag(b, "WAVE");
    Tag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, channels);
    Put32(b, sampleRate);
    Put32(b, sampleRate * channels * 2);
    Put16(b, channels * 2);
    Put16(b, 16);
    Tag(b, "data");
    Put32(b, uint32_t(dataBytes));
    for (uint64_t i = 0; i < uint64_t(frames) * channels; ++i) Put16(b, uint16_t(samples[i]));
    return b;
}

std::vector<uint8_t> Wav_Tone(double frequency, uint32_t frames, uint32_t sampleRate, double amplitude) {
    if (sampleRate == 0) return {};
    std::vector<int16_t> samples(frames);
    // Clamping the amplitude keeps the rounded samples within 16 bits.
    const double scale = 32767.0 * (amplitude < 0.0 ? 0.0 : amplitude > 1.0 ? 1.0 : amplitude);
    const double step = 2.0 * M_PI * frequency / sampleRate;
    for (uint32_t i = 0; i < frames; ++i) samples[i] = int16_t(std::lround(scale * CrMath_Sin(step * i)));
    return Wav_Encode16(samples.data(), frames, 1, sampleRate);
}
