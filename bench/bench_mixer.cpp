// The audio mixer against a plain mixing loop: 128 looping voices of 44.1 kHz
// mono 16-bit sound, placed round the listener, mixed into 1600-frame blocks
// of 48 kHz float stereo (and 16-bit stereo) and advanced; against a loop
// that adds the same number of 16-bit samples into a stereo float block at
// fixed gains and copies it out.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/sound/ALContext.h"
#include "engine/sound/ALDevice.h"
#include "engine/sound/ALMixer.h"
#include "engine/sound/ZNOpenAL.h"

namespace {

constexpr int kVoices = 128;
constexpr int kBlock = 1600;
constexpr int kBufferFrames = 44100;  // one second per voice

struct Voices {
    std::vector<std::vector<int16_t>> samples;
    Voices() {
        uint32_t x = 12345u;
        samples.resize(kVoices);
        for (auto& v : samples) {
            v.resize(kBufferFrames);
            for (auto& s : v) {
                x = x * 1664525u + 1013904223u;
                s = static_cast<int16_t>(x >> 16);
            }
        }
    }
};

const Voices& GetVoices() {
    static Voices* voices = new Voices();
    return *voices;
}

// A device record driven by hand with a current context of 128 playing voices.
struct MixerRig {
    explicit MixerRig(int32_t format) {
        device = new ALCdevice_struct();
        device->format = format;
        device->frequency = 48000;
        ALu_InitPanning(device);
        context = alcCreateContext(device, nullptr);
        alcMakeContextCurrent(context);
        alPlayTimestamp = 0;
        const Voices& v = GetVoices();
        for (int i = 0; i < kVoices; ++i) {
            int32_t buffer = 0, source = 0;
            alGenBuffers(1, &buffer);
            alBufferData(buffer, AL_FORMAT_MONO16, v.samples[i].data(), kBufferFrames * 2, 44100);
            alGenSources(1, &source);
            alSourcei(source, AL_BUFFER, buffer);
            alSourcei(source, AL_LOOPING, 1);
            const float angle = 6.2831853f * static_cast<float>(i) / kVoices;
            alSource3f(source, AL_POSITION, 3.0f * std::sin(angle), 0.0f, -3.0f * std::cos(angle));
            alSourcef(source, AL_GAIN, 0.5f);
            alSourcePlay(source);
            sources.push_back(source);
        }
    }
    // Turns every voice a little round the listener, so its gains ramp in the next block.
    void Turn(float by) {
        turn += by;
        for (int i = 0; i < kVoices; ++i) {
            const float angle = 6.2831853f * static_cast<float>(i) / kVoices + turn;
            alSource3f(sources[i], AL_POSITION, 3.0f * std::sin(angle), 0.0f, -3.0f * std::cos(angle));
        }
    }
    ~MixerRig() {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        delete device;
    }
    ALCdevice_struct* device;
    ALCcontext_struct* context;
    std::vector<int32_t> sources;
    float turn = 0.0f;
};

void MixBlocks(benchmark::State& state, int32_t format, size_t sampleBytes) {
    MixerRig rig(format);
    std::vector<uint8_t> out(kBlock * 2 * sampleBytes);
    for (auto _ : state) {
        ALu_MixData(rig.device, out.data(), kBlock);
        ALu_UpdatePositions(rig.device, kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlock * kVoices);
}

// Voices that move every block: each mixes through the scratch with a gain
// ramp (no goal; shows what moving sounds cost over steady ones).
void BM_Mixer_MovingFloatStereo(benchmark::State& state) {
    MixerRig rig(AL_FORMAT_STEREO_FLOAT32);
    std::vector<float> out(kBlock * 2);
    for (auto _ : state) {
        rig.Turn(0.01f);
        ALu_MixData(rig.device, out.data(), kBlock);
        ALu_UpdatePositions(rig.device, kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlock * kVoices);
}

void BM_Mixer_FloatStereo(benchmark::State& state) { MixBlocks(state, AL_FORMAT_STEREO_FLOAT32, 4); }
void BM_Mixer_Stereo16(benchmark::State& state) { MixBlocks(state, AL_FORMAT_STEREO16, 2); }

// The baseline: the same voices' samples added at fixed gains, no resampling,
// no spatial work, the block copied out.
void BM_PlainLoop_FloatStereo(benchmark::State& state) {
    const Voices& v = GetVoices();
    std::vector<float> gains(kVoices * 2);
    for (int i = 0; i < kVoices; ++i) {
        gains[2 * i] = 0.3f + 0.002f * i;
        gains[2 * i + 1] = 0.6f - 0.002f * i;
    }
    std::vector<float> mix(kBlock * 2);
    std::vector<float> out(kBlock * 2);
    size_t position = 0;
    for (auto _ : state) {
        std::memset(mix.data(), 0, mix.size() * sizeof(float));
        for (int i = 0; i < kVoices; ++i) {
            const int16_t* s = v.samples[i].data() + position;
            const float gl = gains[2 * i], gr = gains[2 * i + 1];
            for (int k = 0; k < kBlock; ++k) {
                const float f = static_cast<float>(s[k]) * (1.0f / 32768.0f);
                mix[2 * k] += gl * f;
                mix[2 * k + 1] += gr * f;
            }
        }
        std::memcpy(out.data(), mix.data(), out.size() * sizeof(float));
        position += kBlock;
        if (position + kBlock > kBufferFrames) position = 0;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlock * kVoices);
}

BENCHMARK(BM_Mixer_FloatStereo);
BENCHMARK(BM_Mixer_Stereo16);
BENCHMARK(BM_Mixer_MovingFloatStereo);
BENCHMARK(BM_PlainLoop_FloatStereo);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("mixer_float_stereo/plain_loop", "BM_Mixer_FloatStereo", "BM_PlainLoop_FloatStereo", 3.0);
        r.PrintRatio("mixer_stereo16/plain_loop", "BM_Mixer_Stereo16", "BM_PlainLoop_FloatStereo", 3.0);
    });
}
