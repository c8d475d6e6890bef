// The audio library's software mixer (see ALMixer.h).
#include "engine/sound/ALMixer.h"

#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/platform/Timing.h"
#include "engine/sound/ALBuffer.h"
#include "engine/sound/ALContext.h"
#include "engine/sound/ALDevice.h"
#include "engine/sound/ALSource.h"
#include "engine/sound/ZNOpenAL.h"

int64_t alLastMixTime = 0;

namespace {

constexpr float kPi = 3.14159265358979323846f;

// The mix buffer and resampling scratch only grow, so a block allocates
// nothing once the largest block has been seen.
float* g_mixBuffer = nullptr;
size_t g_mixBytes = 0;
float* g_scratch = nullptr;
size_t g_scratchBytes = 0;

float* Reserve(float*& block, size_t& capacity, size_t bytes) {
    if (bytes > capacity) {
        MM_FREE(block);
        block = static_cast<float*>(MM_ALLOC(bytes, false));
        capacity = bytes;
    }
    return block;
}

// ---------------------------------------------------------------------------
// Vectors.

inline float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline void Normalise(float v[3]) {
    const float len = std::sqrt(Dot(v, v));
    if (len > 0.0f) {
        v[0] /= len;
        v[1] /= len;
        v[2] /= len;
    }
}

inline void Cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// v in the listener frame: x right, y up, z behind.
inline void ToListener(float v[3], const float right[3], const float up[3], const float back[3]) {
    const float x = Dot(v, right), y = Dot(v, up), z = Dot(v, back);
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

float Attenuation(int32_t model, float dist, float ref, float max, float roll) {
    float d = dist;
    switch (model) {
    case AL_INVERSE_DISTANCE_CLAMPED:
        if (ref > max) return 1.0f;
        d = std::fmin(std::fmax(dist, ref), max);
        [[fallthrough]];
    case AL_INVERSE_DISTANCE: {
        const float denominator = ref + roll * (d - ref);
        return ref > 0.0f && denominator > 0.0f ? ref / denominator : 1.0f;
    }
    case AL_LINEAR_DISTANCE_CLAMPED:
        if (ref > max) return 1.0f;
        d = std::fmin(std::fmax(dist, ref), max);
        [[fallthrough]];
    case AL_LINEAR_DISTANCE:
        if (max == ref) return 1.0f;
        return 1.0f - roll * (std::fmin(d, max) - ref) / (max - ref);
    case AL_EXPONENT_DISTANCE_CLAMPED:
        if (ref > max) return 1.0f;
        d = std::fmin(std::fmax(dist, ref), max);
        [[fallthrough]];
    case AL_EXPONENT_DISTANCE:
        return d > 0.0f && ref > 0.0f ? std::pow(d / ref, -roll) : 1.0f;
    default:
        return 1.0f;
    }
}

// ---------------------------------------------------------------------------
// Buffers as the mixer walks them.

// Frames the mixer may read from a buffer: none without data.
inline uint64_t ReadableFrames(const ALbuffer_struct* b) {
    return b->data != nullptr && b->frames > 0 ? static_cast<uint64_t>(b->frames) : 0;
}

inline uint64_t LoopStart(const ALbuffer_struct* b, uint64_t frames) {
    return b->loopStart > 0 && static_cast<uint64_t>(b->loopStart) < frames ? static_cast<uint64_t>(b->loopStart) : 0;
}

// The buffer after `b` in the source's own queue; null at its end or when `b`
// is not in it (an AL_BUFFER buffer another source may have queued).
const ALbuffer_struct* NextInQueue(const ALsource_struct* source, const ALbuffer_struct* b) {
    for (const ALbuffer_struct* q = source->queueHead; q; q = q->queueNext)
        if (q == b) return q->queueNext;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Resampling.

template <typename S>
inline float SampleToFloat(const uint8_t* p);
template <>
inline float SampleToFloat<uint8_t>(const uint8_t* p) {
    return static_cast<float>(static_cast<int32_t>(*p) - 128) * 0.0078125f;
}
template <>
inline float SampleToFloat<int16_t>(const uint8_t* p) {
    int16_t s;
    std::memcpy(&s, p, sizeof s);  // WAVE data may sit at an odd offset
    return static_cast<float>(s) * 0.000030517578125f;
}
template <>
inline float SampleToFloat<float>(const uint8_t* p) {
    float s;
    std::memcpy(&s, p, sizeof s);
    return s;
}

// Whether a buffer holds frames of C samples of type S.
template <typename S, int C>
inline bool HasLayout(const ALbuffer_struct* b) {
    return b->frameSize == static_cast<int32_t>(sizeof(S)) * C && ALCdevice_Channels(b->format) == C &&
           ALCdevice_BytesPerSample(b->format) == static_cast<int32_t>(sizeof(S));
}

// Moves a read position at or past the end of `b` on: a looping source wraps
// inside the buffer, a queued one goes to the next buffer of its queue (which
// must have this resampler's format; the next block picks up another one).
// False when the source has nothing left to read this block.
template <typename S, int C>
bool SettleResamplePosition(const ALsource_struct* source, const ALbuffer_struct*& b, uint64_t& pos) {
    for (;;) {
        const uint64_t frames = ReadableFrames(b);
        if (pos < frames) return true;
        if (source->looping) {
            const uint64_t loop = LoopStart(b, frames);
            if (frames <= loop) return false;  // an empty looping buffer plays silence
            pos = loop + (pos - frames) % (frames - loop);
            return true;
        }
        const ALbuffer_struct* next = NextInQueue(source, b);
        if (!next || !HasLayout<S, C>(next)) return false;
        pos -= frames;
        pos += LoopStart(next, ReadableFrames(next));
        b = next;
    }
}

#if defined(__SSE2__)
// Four mono samples at the given frames, as floats: the same conversions as
// SampleToFloat, four at a time (16-bit pairs have their own gather below).
template <typename S>
inline __m128 Gather4(const uint8_t* d, uint64_t i0, uint64_t i1, uint64_t i2, uint64_t i3);
template <>
inline __m128 Gather4<uint8_t>(const uint8_t* d, uint64_t i0, uint64_t i1, uint64_t i2, uint64_t i3) {
    const __m128i v = _mm_setr_epi32(static_cast<int32_t>(d[i0]) - 128, static_cast<int32_t>(d[i1]) - 128,
                                     static_cast<int32_t>(d[i2]) - 128, static_cast<int32_t>(d[i3]) - 128);
    return _mm_mul_ps(_mm_cvtepi32_ps(v), _mm_set1_ps(0.0078125f));
}
template <>
inline __m128 Gather4<float>(const uint8_t* d, uint64_t i0, uint64_t i1, uint64_t i2, uint64_t i3) {
    float a[4];
    std::memcpy(&a[0], d + 4 * i0, 4);
    std::memcpy(&a[1], d + 4 * i1, 4);
    std::memcpy(&a[2], d + 4 * i2, 4);
    std::memcpy(&a[3], d + 4 * i3, 4);
    return _mm_loadu_ps(a);
}

// The frames at i0..i3 and the frames after them, for an interpolation.
template <typename S>
inline void GatherPairs4(const uint8_t* d, uint64_t i0, uint64_t i1, uint64_t i2, uint64_t i3, __m128& cur,
                         __m128& next) {
    cur = Gather4<S>(d, i0, i1, i2, i3);
    next = Gather4<S>(d + sizeof(S), i0, i1, i2, i3);
}
// 16-bit pairs come in one 32-bit load each (little-endian: the frame in the
// low half), split by sign-extending shifts.
template <>
inline void GatherPairs4<int16_t>(const uint8_t* d, uint64_t i0, uint64_t i1, uint64_t i2, uint64_t i3, __m128& cur,
                                  __m128& next) {
    int32_t p0, p1, p2, p3;
    std::memcpy(&p0, d + 2 * i0, 4);
    std::memcpy(&p1, d + 2 * i1, 4);
    std::memcpy(&p2, d + 2 * i2, 4);
    std::memcpy(&p3, d + 2 * i3, 4);
    // Built in registers: a 16-byte load over four fresh 4-byte stores would stall.
    const __m128i pairs = _mm_unpacklo_epi64(_mm_unpacklo_epi32(_mm_cvtsi32_si128(p0), _mm_cvtsi32_si128(p1)),
                                             _mm_unpacklo_epi32(_mm_cvtsi32_si128(p2), _mm_cvtsi32_si128(p3)));
    const __m128 scale = _mm_set1_ps(0.000030517578125f);
    cur = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16)), scale);
    next = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(pairs, 16)), scale);
}
#endif

// A mono source on a stereo output whose gains ramp through the whole block
// (a held gain steps by 0): each resampled frame is added straight into the
// mix at the gains of its frame, exactly as the scratch pass and the ramp
// would add it.
struct MonoToStereoRampSink {
    float* mix;
#if defined(__SSE2__)
    __m128 g, s;  // lanes 0 and 1: each output's gain and its step per frame
    MonoToStereoRampSink(float* m, float g0, float g1, float s0, float s1)
        : mix(m), g(_mm_setr_ps(g0, g1, 0.0f, 0.0f)), s(_mm_setr_ps(s0, s1, 0.0f, 0.0f)) {}
    void Put(const float (&v)[1]) {
        alignas(16) float r[4];
        _mm_store_ps(r, g);
        mix[0] += r[0] * v[0];
        mix[1] += r[1] * v[0];
        mix += 2;
        g = _mm_add_ps(g, s);
    }
    void Put4(__m128 v) {
        // The gains still step one frame at a time.
        const __m128 g1 = _mm_add_ps(g, s), g2 = _mm_add_ps(g1, s), g3 = _mm_add_ps(g2, s);
        _mm_storeu_ps(mix, _mm_add_ps(_mm_loadu_ps(mix), _mm_mul_ps(_mm_movelh_ps(g, g1), _mm_unpacklo_ps(v, v))));
        _mm_storeu_ps(mix + 4,
                      _mm_add_ps(_mm_loadu_ps(mix + 4), _mm_mul_ps(_mm_movelh_ps(g2, g3), _mm_unpackhi_ps(v, v))));
        g = _mm_add_ps(g3, s);
        mix += 8;
    }
#else
    float g0, g1, s0, s1;
    MonoToStereoRampSink(float* m, float a, float b, float sa, float sb) : mix(m), g0(a), g1(b), s0(sa), s1(sb) {}
    void Put(const float (&v)[1]) {
        mix[0] += g0 * v[0];
        mix[1] += g1 * v[0];
        mix += 2;
        g0 += s0;
        g1 += s1;
    }
#endif
};

// Where resampled frames go: the scratch, one frame of C floats after another.
template <int C>
struct ScratchSink {
    float* out;
    void Put(const float (&v)[C]) {
        for (int c = 0; c < C; ++c) out[c] = v[c];
        out += C;
    }
#if defined(__SSE2__)
    void Put4(__m128 v) {  // four mono frames
        _mm_storeu_ps(out, v);
        out += 4;
    }
#endif
};

// A mono source at steady gains on a stereo output: each resampled frame is
// added straight into the mix, exactly as the scratch pass and the constant
// gain mix would add it.
struct MonoToStereoSink {
    float* mix;
    float g0, g1;
    void Put(const float (&v)[1]) {
        mix[0] += g0 * v[0];
        mix[1] += g1 * v[0];
        mix += 2;
    }
#if defined(__SSE2__)
    void Put4(__m128 v) {
        const __m128 gains = _mm_setr_ps(g0, g1, g0, g1);
        _mm_storeu_ps(mix, _mm_add_ps(_mm_loadu_ps(mix), _mm_mul_ps(gains, _mm_unpacklo_ps(v, v))));
        _mm_storeu_ps(mix + 4, _mm_add_ps(_mm_loadu_ps(mix + 4), _mm_mul_ps(gains, _mm_unpackhi_ps(v, v))));
        mix += 8;
    }
#endif
};

// Reads up to `frames` frames of the source from its position in `buffer`
// into the sink; returns how many it produced.
template <typename S, int C, typename Sink>
int32_t ResampleInto(Sink& sink, int32_t frames, const ALbuffer_struct* buffer, const ALsource_struct* source,
                     int64_t step) {
    constexpr int kFrameBytes = static_cast<int>(sizeof(S)) * C;
    const ALbuffer_struct* b = buffer;
    if (!HasLayout<S, C>(b)) return 0;
    uint64_t pos = source->playPosition;
    uint64_t fraction = source->fraction & kALFractionMask;
    const uint64_t ustep = static_cast<uint64_t>(step);
    const float kInv = 1.0f / static_cast<float>(kALFractionOne);
    int32_t produced = 0;
    if (!SettleResamplePosition<S, C>(source, b, pos)) return 0;
    float v[C];
    while (produced < frames) {
        const uint8_t* data = b->data;
        const uint64_t count = ReadableFrames(b);
        const uint64_t last = count - 1;
        // The run of frames whose following frame lies in the same buffer,
        // stepped on one accumulator: frame index above, fraction below.
        uint64_t acc = (pos << kALFractionBits) | fraction;
        const uint64_t limit = last << kALFractionBits;
        uint64_t run = static_cast<uint64_t>(frames - produced);
        if (acc >= limit) run = 0;
        else if (ustep > 0 && (limit - acc + ustep - 1) / ustep < run) run = (limit - acc + ustep - 1) / ustep;
        uint64_t i = 0;
#if defined(__SSE2__)
        if constexpr (C == 1) {
            // Four frames at a time; each lane computes exactly what the
            // one-frame loop below does.
            const __m128 inv4 = _mm_set1_ps(kInv);
            const __m128 one = _mm_set1_ps(1.0f);
            const uint64_t startFraction = acc & kALFractionMask;
            if (run >= 4 && startFraction + (run + 3) * ustep < (uint64_t{1} << 31)) {
                // The run's offsets from its first frame fit 31 bits: step
                // four lanes of them together.
                // The fractions come from the lanes, the frame indices from
                // scalar adds: moving lanes out to address memory costs more.
                const int32_t s32 = static_cast<int32_t>(ustep);
                const int32_t f32 = static_cast<int32_t>(startFraction);
                __m128i lanes = _mm_setr_epi32(f32, f32 + s32, f32 + 2 * s32, f32 + 3 * s32);
                const __m128i step4 = _mm_set1_epi32(4 * s32);
                const __m128i mask = _mm_set1_epi32(static_cast<int32_t>(kALFractionMask));
                const uint64_t step2 = 2 * ustep, step3 = 3 * ustep, step4s = 4 * ustep;
                for (; i + 4 <= run; i += 4) {
                    const __m128 f = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(lanes, mask)), inv4);
                    __m128 cur, next;
                    GatherPairs4<S>(data, acc >> kALFractionBits, (acc + ustep) >> kALFractionBits,
                                    (acc + step2) >> kALFractionBits, (acc + step3) >> kALFractionBits, cur, next);
                    sink.Put4(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(one, f), cur), _mm_mul_ps(f, next)));
                    lanes = _mm_add_epi32(lanes, step4);
                    acc += step4s;
                }
            }
            for (; i + 4 <= run; i += 4) {
                const uint64_t a0 = acc, a1 = a0 + ustep, a2 = a1 + ustep, a3 = a2 + ustep;
                const __m128i fractions = _mm_setr_epi32(
                    static_cast<int32_t>(a0 & kALFractionMask), static_cast<int32_t>(a1 & kALFractionMask),
                    static_cast<int32_t>(a2 & kALFractionMask), static_cast<int32_t>(a3 & kALFractionMask));
                const __m128 f = _mm_mul_ps(_mm_cvtepi32_ps(fractions), inv4);
                const uint64_t i0 = a0 >> kALFractionBits, i1 = a1 >> kALFractionBits, i2 = a2 >> kALFractionBits,
                               i3 = a3 >> kALFractionBits;
                __m128 cur, next;
                GatherPairs4<S>(data, i0, i1, i2, i3, cur, next);
                sink.Put4(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(one, f), cur), _mm_mul_ps(f, next)));
                acc = a3 + ustep;
            }
        }
#endif
        for (; i < run; ++i) {
            const float f = static_cast<float>(static_cast<int32_t>(acc & kALFractionMask)) * kInv;
            const uint8_t* cur = data + (acc >> kALFractionBits) * kFrameBytes;
            for (int c = 0; c < C; ++c)
                v[c] = (1.0f - f) * SampleToFloat<S>(cur + c * sizeof(S)) +
                       f * SampleToFloat<S>(cur + kFrameBytes + c * sizeof(S));
            sink.Put(v);
            acc += ustep;
        }
        produced += static_cast<int32_t>(run);
        pos = acc >> kALFractionBits;
        fraction = acc & kALFractionMask;
        if (produced >= frames) break;
        if (pos == last) {
            // The last frame leans on the loop start when looping, else on itself;
            // the next queued buffer is not consulted.
            const float f = static_cast<float>(fraction) * kInv;
            const uint8_t* cur = data + pos * kFrameBytes;
            const uint8_t* next = source->looping ? data + LoopStart(b, count) * kFrameBytes : cur;
            for (int c = 0; c < C; ++c)
                v[c] = (1.0f - f) * SampleToFloat<S>(cur + c * sizeof(S)) + f * SampleToFloat<S>(next + c * sizeof(S));
            sink.Put(v);
            ++produced;
            fraction += ustep;
            pos += fraction >> kALFractionBits;
            fraction &= kALFractionMask;
        }
        if (pos >= count && !SettleResamplePosition<S, C>(source, b, pos)) break;
    }
    return produced;
}

template <typename S, int C>
int32_t ResampleFrames(float* scratch, int32_t frames, const ALbuffer_struct* buffer, const ALsource_struct* source,
                       int64_t step) {
    ScratchSink<C> sink{scratch};
    return ResampleInto<S, C>(sink, frames, buffer, source, step);
}

// The fused form of resampling a mono buffer and mixing it at steady gains
// into a stereo block; null for sample types without one.
using ALuMonoToStereo = int32_t (*)(float* mix, float g0, float g1, int32_t frames, const ALbuffer_struct* buffer,
                                    const ALsource_struct* source, int64_t step);
template <typename S>
int32_t MixMonoToStereo(float* mix, float g0, float g1, int32_t frames, const ALbuffer_struct* buffer,
                        const ALsource_struct* source, int64_t step) {
    MonoToStereoSink sink{mix, g0, g1};
    return ResampleInto<S, 1>(sink, frames, buffer, source, step);
}

// The fused form of resampling a mono buffer and mixing it into a stereo
// block with its gains ramping over the whole block; null as above.
using ALuMonoToStereoRamp = int32_t (*)(float* mix, float g0, float g1, float s0, float s1, int32_t frames,
                                        const ALbuffer_struct* buffer, const ALsource_struct* source, int64_t step);
template <typename S>
int32_t MixMonoToStereoRamp(float* mix, float g0, float g1, float s0, float s1, int32_t frames,
                            const ALbuffer_struct* buffer, const ALsource_struct* source, int64_t step) {
    MonoToStereoRampSink sink(mix, g0, g1, s0, s1);
    return ResampleInto<S, 1>(sink, frames, buffer, source, step);
}

ALuMonoToStereoRamp PickMonoToStereoRamp(int32_t bytesPerSample) {
    switch (bytesPerSample) {
    case 1: return MixMonoToStereoRamp<uint8_t>;
    case 2: return MixMonoToStereoRamp<int16_t>;
    case 4: return MixMonoToStereoRamp<float>;
    default: return nullptr;
    }
}

ALuMonoToStereo PickMonoToStereo(int32_t bytesPerSample) {
    switch (bytesPerSample) {
    case 1: return MixMonoToStereo<uint8_t>;
    case 2: return MixMonoToStereo<int16_t>;
    case 4: return MixMonoToStereo<float>;
    default: return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Gain ramps.

constexpr float kRampEpsilon = 1.1920929e-7f;  // 2^-23
constexpr float kSilentGain = 0.001f;

// A gain that holds over a block (the ramp step is below the ramp threshold)
// and is loud enough to be mixed at all.
inline bool SteadyAudible(float previous, float next, int32_t rampLength) {
    const float inv = rampLength > 0 ? 1.0f / static_cast<float>(rampLength) : 0.0f;
    return std::fabs((next - previous) * inv) <= kRampEpsilon && std::fabs(previous) > kSilentGain;
}

// Adds count frames of one source channel at a constant gain into one output position.
inline void AddConstant(float* mix, int32_t outStride, const float* src, int32_t srcStride, float g, int32_t from,
                        int32_t count) {
    for (int32_t k = from; k < count; ++k) mix[k * outStride] += g * src[k * srcStride];
}

}  // namespace

// ---------------------------------------------------------------------------
// Panning set-up.

float ALu_LUTPosToAngle(int32_t p) {
    const float pf = static_cast<float>(p);
    if (p < 128) return std::atan(pf / (128.0f - pf));
    if (p < 256) return std::atan((pf - 128.0f) / (256.0f - pf)) + kPi / 2.0f;
    if (p < 384) return std::atan((pf - 256.0f) / (384.0f - pf)) - kPi;
    return std::atan((pf - 384.0f) / (512.0f - pf)) - kPi / 2.0f;
}

void ALu_InitPanning(ALCdevice_struct* device) {
    struct Speaker {
        int32_t channel;
        float degrees;
    };
    static const Speaker kMono[] = {{kALChannelFC, 0}};
    static const Speaker kStereo[] = {{kALChannelFL, -90}, {kALChannelFR, 90}};
    static const Speaker kQuad[] = {{kALChannelBL, -135}, {kALChannelFL, -45}, {kALChannelFR, 45}, {kALChannelBR, 135}};
    static const Speaker k51[] = {
        {kALChannelBL, -110}, {kALChannelFL, -30}, {kALChannelFC, 0}, {kALChannelFR, 30}, {kALChannelBR, 110}};
    // 6.1 is served with all seven outputs; its speakers go round without the LFE.
    static const Speaker k61[] = {{kALChannelSL, -90}, {kALChannelFL, -30}, {kALChannelFC, 0},
                                  {kALChannelFR, 30},  {kALChannelSR, 90},  {kALChannelBC, 180}};
    static const Speaker k71[] = {{kALChannelBL, -150}, {kALChannelSL, -90}, {kALChannelFL, -30},
                                  {kALChannelFC, 0},    {kALChannelFR, 30},  {kALChannelSR, 90},
                                  {kALChannelBR, 150}};
    static const int32_t kOrderMono[] = {kALChannelFC};
    static const int32_t kOrderStereo[] = {kALChannelFL, kALChannelFR};
    static const int32_t kOrderQuad[] = {kALChannelBL, kALChannelFL, kALChannelFR, kALChannelBR};
    static const int32_t kOrder51[] = {kALChannelFL,  kALChannelFR, kALChannelFC,
                                       kALChannelLFE, kALChannelBL, kALChannelBR};
    static const int32_t kOrder61[] = {kALChannelFL, kALChannelFR, kALChannelFC, kALChannelLFE,
                                       kALChannelSL, kALChannelSR, kALChannelBC};
    static const int32_t kOrder71[] = {kALChannelFL, kALChannelFR, kALChannelFC, kALChannelLFE,
                                       kALChannelSL, kALChannelSR, kALChannelBL, kALChannelBR};

    const Speaker* speakers = nullptr;
    int32_t speakerCount = 0;
    const int32_t* order = nullptr;
    int32_t outputs = 0;
    switch (ALCdevice_Channels(device->format)) {
    case 1: speakers = kMono; speakerCount = 1; order = kOrderMono; outputs = 1; break;
    case 2: speakers = kStereo; speakerCount = 2; order = kOrderStereo; outputs = 2; break;
    case 4: speakers = kQuad; speakerCount = 4; order = kOrderQuad; outputs = 4; break;
    case 6: speakers = k51; speakerCount = 5; order = kOrder51; outputs = 6; break;
    case 7: speakers = k61; speakerCount = 6; order = kOrder61; outputs = 7; break;
    case 8: speakers = k71; speakerCount = 7; order = kOrder71; outputs = 8; break;
    default: break;  // no known layout: nothing is mixed
    }

    device->outputChannels = outputs;
    for (int32_t i = 0; i < kALMaxChannels; ++i) device->outputOrder[i] = i < outputs ? order[i] : kALChannelFL;
    std::memset(device->panning, 0, sizeof device->panning);
    if (speakerCount == 0) return;

    const float toRadians = kPi / 180.0f;
    for (int32_t p = 0; p < kALPanningPositions; ++p) {
        float* gains = device->panning[p];
        if (speakerCount == 1) {
            gains[speakers[0].channel] = 1.0f;
            continue;
        }
        const float theta = ALu_LUTPosToAngle(p);
        bool placed = false;
        for (int32_t j = 0; j + 1 < speakerCount; ++j) {
            const float a0 = speakers[j].degrees * toRadians, a1 = speakers[j + 1].degrees * toRadians;
            if (a0 <= theta && theta < a1) {
                const float t = (theta - a0) * (kPi / 2.0f) / (a1 - a0);
                gains[speakers[j].channel] = std::cos(t);
                gains[speakers[j + 1].channel] = std::sin(t);
                placed = true;
                break;
            }
        }
        if (placed) continue;
        // Between the last speaker and the first, round the back.
        const float first = speakers[0].degrees * toRadians;
        const float lastAngle = speakers[speakerCount - 1].degrees * toRadians;
        const float shifted = theta < first ? theta + 2.0f * kPi : theta;
        const float t = (shifted - lastAngle) * (kPi / 2.0f) / (first + 2.0f * kPi - lastAngle);
        gains[speakers[speakerCount - 1].channel] = std::cos(t);
        gains[speakers[0].channel] = std::sin(t);
    }
}

// ---------------------------------------------------------------------------
// Per-source parameters.

void ALu_CalcSourceParams(const ALsource_struct* source, const ALCcontext_struct* context,
                          const ALCdevice_struct* device, float sourceGain, float out[10]) {
    float P[3] = {source->position[0], source->position[1], source->position[2]};
    float V[3] = {source->velocity[0], source->velocity[1], source->velocity[2]};
    float D[3] = {source->direction[0], source->direction[1], source->direction[2]};
    float LV[3] = {0.0f, 0.0f, 0.0f};
    if (!source->relative) {
        float at[3] = {context->listenerAt[0], context->listenerAt[1], context->listenerAt[2]};
        float up[3] = {context->listenerUp[0], context->listenerUp[1], context->listenerUp[2]};
        Normalise(at);
        Normalise(up);
        float right[3];
        Cross(at, up, right);
        Normalise(right);
        const float back[3] = {-at[0], -at[1], -at[2]};
        for (int i = 0; i < 3; ++i) {
            P[i] -= context->listenerPosition[i];
            LV[i] = context->listenerVelocity[i];
        }
        ToListener(P, right, up, back);
        ToListener(D, right, up, back);
        ToListener(V, right, up, back);
        ToListener(LV, right, up, back);
    }

    const float dist = std::sqrt(Dot(P, P));
    float T[3] = {0.0f, 0.0f, 0.0f};
    if (dist > 0.0f)
        for (int i = 0; i < 3; ++i) T[i] = -P[i] / dist;
    const float dirLength = std::sqrt(Dot(D, D));
    if (dirLength > 0.0f)
        for (int i = 0; i < 3; ++i) D[i] /= dirLength;

    const float ref = source->referenceDistance;
    const float attenuation = Attenuation(source->distanceModel, dist, ref, source->maxDistance, source->rolloffFactor);

    const float angle = std::acos(Dot(T, D)) * 180.0f / 3.1415927f;
    const float inner = source->coneInnerAngle, outer = source->coneOuterAngle;
    float cone = 1.0f;
    if (inner <= angle && angle <= outer)
        cone = 1.0f + (source->coneOuterGain - 1.0f) * (angle - inner) / (outer - inner);
    else if (angle > outer)
        cone = source->coneOuterGain;

    float g = attenuation * sourceGain * cone;
    if (g > source->maxGain) g = source->maxGain;
    if (g < source->minGain) g = source->minGain;
    g *= context->listenerGain;

    const int32_t outputs = device->outputChannels < 0 ? 0
                            : device->outputChannels > kALMaxChannels ? kALMaxChannels
                                                                      : device->outputChannels;
    float pitchFactor = 1.0f;
    if (source->nonSpatial) {
        for (int32_t i = 0; i < kALMaxChannels; ++i) out[i] = i < outputs ? g : 0.0f;
    } else {
        const float df = source->dopplerFactor * context->dopplerFactor;
        if (df != 0.0f) {
            const float ss = context->speedOfSound * context->dopplerVelocity;
            const float vmax = ss / df;
            float vs = Dot(T, V), vl = Dot(T, LV);
            if (vs >= vmax) vs = vmax - 1.0f;
            else if (vs <= -vmax) vs = 1.0f - vmax;
            if (vl >= vmax) vl = vmax - 1.0f;
            else if (vl <= -vmax) vl = 1.0f - vmax;
            pitchFactor = (ss - df * vl) / (ss - df * vs);
        }

        const float m = std::fmax(dist, ref);
        float x = P[0], z = P[2];
        if (m > 0.0f) {
            x /= m;
            z /= m;
        }
        const float ax = std::fabs(x), az = std::fabs(z);
        int32_t k = 0;
        // NaN or infinite positions land straight ahead (their gain is dropped below).
        const float sum = ax + az;
        if (sum > 0.0f && sum <= 3.4028235e38f) {
            const float r = ax * 128.0f / sum + 0.5f;
            if (r >= 0.0f && r < 256.0f) k = static_cast<int32_t>(r);
        }
        if (-z < 0.0f) k = 256 - k;
        if (x < 0.0f) k = 512 - k;
        k %= kALPanningPositions;
        if (k < 0) k += kALPanningPositions;
        const float dirGain = std::sqrt(x * x + z * z);
        const float ambient = outputs > 0 ? (1.0f / std::sqrt(static_cast<float>(outputs))) * (1.0f - dirGain) : 0.0f;
        for (int32_t i = 0; i < kALMaxChannels; ++i) {
            if (i >= outputs) {
                out[i] = 0.0f;
                continue;
            }
            const int32_t c = device->outputOrder[i];
            if (c == kALChannelLFE)
                out[i] = g;
            else if (c >= 0 && c < kALMaxChannels)
                out[i] = (device->panning[k][c] * dirGain + ambient) * g;
            else
                out[i] = 0.0f;
        }
    }
    // Nothing non-finite may reach the mix: such gains are silence, such a
    // pitch factor plays at the plain pitch.
    for (int32_t i = 0; i < kALMaxChannels; ++i)
        if (!std::isfinite(out[i])) out[i] = 0.0f;
    out[9] = std::isfinite(pitchFactor) ? pitchFactor : 1.0f;
}

int64_t ALu_SourceStep(const ALsource_struct* source, const ALbuffer_struct* buffer, const ALCdevice_struct* device,
                       float pitchFactor) {
    if (device->frequency <= 0 || buffer->frequency <= 0) return 0;
    const float step = pitchFactor * source->pitch * static_cast<float>(buffer->frequency) /
                       static_cast<float>(device->frequency) * static_cast<float>(kALFractionOne);
    if (!(step > 0.0f)) return 0;
    if (step >= static_cast<float>(kALMaxStep)) return kALMaxStep;
    return static_cast<int64_t>(step);
}

// ---------------------------------------------------------------------------
// Resamplers.

int32_t Resample_Mono8(float* s, int32_t n, const ALbuffer_struct* b, const ALsource_struct* src, int64_t step) {
    return ResampleFrames<uint8_t, 1>(s, n, b, src, step);
}
int32_t Resample_Mono16(float* s, int32_t n, const ALbuffer_struct* b, const ALsource_struct* src, int64_t step) {
    return ResampleFrames<int16_t, 1>(s, n, b, src, step);
}
int32_t Resample_MonoFloat(float* s, int32_t n, const ALbuffer_struct* b, const ALsource_struct* src, int64_t step) {
    return ResampleFrames<float, 1>(s, n, b, src, step);
}
int32_t Resample_Stereo8(float* s, int32_t n, const ALbuffer_struct* b, const ALsource_struct* src, int64_t step) {
    return ResampleFrames<uint8_t, 2>(s, n, b, src, step);
}
int32_t Resample_Stereo16(float* s, int32_t n, const ALbuffer_struct* b, const ALsource_struct* src, int64_t step) {
    return ResampleFrames<int16_t, 2>(s, n, b, src, step);
}
int32_t Resample_StereoFloat(float* s, int32_t n, const ALbuffer_struct* b, const ALsource_struct* src,
                             int64_t step) {
    return ResampleFrames<float, 2>(s, n, b, src, step);
}

ALuResampler ALu_PickResampler(int32_t channels, int32_t bytesPerSample) {
    static const ALuResampler kTable[2][3] = {
        {Resample_Mono8, Resample_Mono16, nullptr},
        {Resample_Stereo8, Resample_Stereo16, nullptr},
    };
    if (channels < 1 || channels > 2) return nullptr;
    if (bytesPerSample == 4) return channels == 1 ? Resample_MonoFloat : Resample_StereoFloat;
    if (bytesPerSample < 1 || bytesPerSample > 2) return nullptr;
    return kTable[channels - 1][bytesPerSample - 1];
}

// ---------------------------------------------------------------------------
// Mixing.

float ALu_StereoRouteGain(int32_t outputChannels, int32_t sourceChannel, int32_t outputPosition) {
    if (sourceChannel < 0 || sourceChannel > 1) return 0.0f;
    const bool left = sourceChannel == 0;
    const int32_t p = outputPosition;
    switch (outputChannels) {
    case 1:
        return p == 0 ? 0.5f : 0.0f;
    case 2:
        return p == (left ? 0 : 1) ? 1.0f : 0.0f;
    case 4:
        return left ? (p == 0 || p == 2 ? 1.0f : 0.0f) : (p == 1 || p == 3 ? 1.0f : 0.0f);
    case 6:
        if (p == 2 || p == 3) return 0.5f;
        return left ? (p == 0 || p == 4 ? 1.0f : 0.0f) : (p == 1 || p == 5 ? 1.0f : 0.0f);
    case 7:  // 6.1: as 5.1 (side pair), the back centre gets nothing
        if (p == 2 || p == 3) return 0.5f;
        return left ? (p == 0 || p == 4 ? 1.0f : 0.0f) : (p == 1 || p == 5 ? 1.0f : 0.0f);
    case 8:
        if (p == 2 || p == 3) return 0.5f;
        return left ? (p == 0 || p == 4 || p == 6 ? 1.0f : 0.0f) : (p == 1 || p == 5 || p == 7 ? 1.0f : 0.0f);
    default:
        return 0.0f;
    }
}

void ALu_MixGains(int32_t sourceChannels, const float* scratch, int32_t outputChannels, float* mix,
                  const float* previousGains, const float* newGains, int32_t rampLength, int32_t offset,
                  int32_t count) {
    if (count <= 0) return;
    const float inv = rampLength > 0 ? 1.0f / static_cast<float>(rampLength) : 0.0f;
    float* base = mix + static_cast<size_t>(offset) * outputChannels;

    // The common case, a mono source on a stereo output at steady gains: one
    // pass feeds both outputs.
    if (sourceChannels == 1 && outputChannels == 2) {
        const float g0 = previousGains[0], g1 = previousGains[1];
        if (SteadyAudible(g0, newGains[0], rampLength) && SteadyAudible(g1, newGains[1], rampLength)) {
            for (int32_t k = 0; k < count; ++k) {
                const float s = scratch[k];
                base[2 * k] += g0 * s;
                base[2 * k + 1] += g1 * s;
            }
            return;
        }
        // Both outputs ramping: one pass runs the two gain sums side by side
        // (each output sample still gets one add, each gain the same steps).
        float r0 = g0, r1 = g1;
        const float t0 = newGains[0], t1 = newGains[1];
        const float step0 = (t0 - r0) * inv, step1 = (t1 - r1) * inv;
        if (std::fabs(step0) > kRampEpsilon && std::fabs(step1) > kRampEpsilon) {
            const int32_t end = rampLength < count ? rampLength : count;
            for (int32_t k = 0; k < end; ++k) {
                const float sample = scratch[k];
                base[2 * k] += r0 * sample;
                base[2 * k + 1] += r1 * sample;
                r0 += step0;
                r1 += step1;
            }
            if (end == rampLength) {
                r0 = t0;
                r1 = t1;
            }
            if (std::fabs(r0) > kSilentGain) AddConstant(base, 2, scratch, 1, r0, end, count);
            if (std::fabs(r1) > kSilentGain) AddConstant(base + 1, 2, scratch, 1, r1, end, count);
            return;
        }
    }

    for (int32_t i = 0; i < sourceChannels; ++i) {
        const float* src = scratch + i;
        for (int32_t j = 0; j < outputChannels; ++j) {
            const float route = sourceChannels == 1 ? 1.0f : ALu_StereoRouteGain(outputChannels, i, j);
            if (route == 0.0f) continue;
            float g = previousGains[j] * route;
            const float target = newGains[j] * route;
            const float step = (target - g) * inv;
            float* dst = base + j;
            int32_t k = 0;
            if (std::fabs(step) > kRampEpsilon) {
                const int32_t end = rampLength < count ? rampLength : count;
                for (; k < end; ++k) {
                    dst[k * outputChannels] += g * src[k * sourceChannels];
                    g += step;
                }
                if (end == rampLength) g = target;
            }
            if (std::fabs(g) > kSilentGain) AddConstant(dst, outputChannels, src, sourceChannels, g, k, count);
        }
    }
}

void ALu_ConvertOutput(const float* mix, void* out, int32_t samples, int32_t bytesPerSample) {
    if (samples <= 0) return;
    if (bytesPerSample == 4) {
        std::memcpy(out, mix, static_cast<size_t>(samples) * sizeof(float));
    } else if (bytesPerSample == 2) {
        auto* o = static_cast<int16_t*>(out);
        int32_t i = 0;
#if defined(__SSE2__)
        // Eight at a time, as the loop below: NaN is zeroed first (min and
        // max would pass it on as a bound), the clamped values truncate and
        // pack without further saturation.
        const __m128 scale = _mm_set1_ps(32768.0f), hi = _mm_set1_ps(32767.0f), lo = _mm_set1_ps(-32768.0f);
        for (; i + 8 <= samples; i += 8) {
            __m128 a = _mm_mul_ps(_mm_loadu_ps(mix + i), scale);
            __m128 b = _mm_mul_ps(_mm_loadu_ps(mix + i + 4), scale);
            a = _mm_max_ps(_mm_min_ps(_mm_and_ps(a, _mm_cmpord_ps(a, a)), hi), lo);
            b = _mm_max_ps(_mm_min_ps(_mm_and_ps(b, _mm_cmpord_ps(b, b)), hi), lo);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i),
                             _mm_packs_epi32(_mm_cvttps_epi32(a), _mm_cvttps_epi32(b)));
        }
#endif
        for (; i < samples; ++i) {
            const float v = mix[i] * 32768.0f;
            int32_t s;
            if (v >= 32767.0f) s = 32767;
            else if (v <= -32768.0f) s = -32768;
            else if (v == v) s = static_cast<int32_t>(v);
            else s = 0;  // NaN
            o[i] = static_cast<int16_t>(s);
        }
    }
}

void ALu_MixData(ALCdevice_struct* device, void* out, int32_t frames) {
    if (!device || !out || frames <= 0) return;
    ALCcontext_struct* context = alcGetCurrentContext();
    if (!context) return;
    MutexLock lock(ALCcontext_GetLock(context));

    // The frame layout of `out` is the format's. Sources are mixed only when
    // the panning set-up matches it (ALu_InitPanning ran for this format).
    const int32_t stride = ALCdevice_Channels(device->format);
    const bool layoutMatches = device->outputChannels == stride && stride > 0 && stride <= kALMaxChannels;
    const int32_t outBytes = ALCdevice_BytesPerSample(device->format);
    const uint32_t deviceMask = device->listenerMask;

    int32_t widest = 0;
    for (ALsource_struct* s = context->sourceHead; s; s = s->next) {
        if (s->state != AL_PLAYING || !s->currentBuffer || (s->listenerMask & deviceMask) == 0) continue;
        const int32_t c = ALCdevice_Channels(s->currentBuffer->format);
        if (c > widest) widest = c;
    }
    const size_t mixSamples = static_cast<size_t>(frames) * static_cast<size_t>(stride);
    float* mix = Reserve(g_mixBuffer, g_mixBytes, (mixSamples ? mixSamples : 1) * sizeof(float));
    float* scratch =
        Reserve(g_scratch, g_scratchBytes, static_cast<size_t>(frames) * static_cast<size_t>(widest > 0 ? widest : 1) * sizeof(float));
    std::memset(mix, 0, mixSamples * sizeof(float));

    for (ALsource_struct* s = layoutMatches ? context->sourceHead : nullptr; s; s = s->next) {
        if (s->state != AL_PLAYING || !s->currentBuffer || (s->listenerMask & deviceMask) == 0) continue;
        const ALbuffer_struct* buffer = s->currentBuffer;

        // Sources played in one game frame start at the same sample instant.
        int32_t offset = 0, count = frames;
        s->delayedFrames = 0;
        if (s->playPosition == 0 && alLastMixTime > 0) {
            int64_t ahead = s->startTime - alLastMixTime;
            if (ahead > 0) {
                if (ahead > 1000000000) ahead = 1000000000;  // far beyond any block
                const int64_t delay = ahead * device->frequency / 1000000;
                if (delay > 0 && delay < frames) {
                    offset = static_cast<int32_t>(delay);
                    count = frames - offset;
                    s->delayedFrames = count;
                }
            }
        }

        int32_t ramp = count;
        if (s->needsInit) {
            s->appliedGain = s->gain;
            float first[10];
            ALu_CalcSourceParams(s, context, device, s->gain, first);
            std::memcpy(s->previousGains, first, sizeof s->previousGains);
            s->previousPitchFactor = first[9];
            s->needsInit = false;
            ramp = 0;
        }
        float gains[10];
        ALu_CalcSourceParams(s, context, device, s->gain, gains);
        s->pitchFactor = gains[9];

        const int32_t channels = ALCdevice_Channels(buffer->format);
        const int32_t bytes = ALCdevice_BytesPerSample(buffer->format);
        const ALuResampler resample = ALu_PickResampler(channels, bytes);
        if (!resample) {
            DebugConsole_Output("no mixing function for %d source channels %d source bytes\n", channels, bytes);
            continue;
        }
        const int64_t step = ALu_SourceStep(s, buffer, device, s->pitchFactor);
        if (channels == 1 && stride == 2 && SteadyAudible(s->previousGains[0], gains[0], ramp) &&
            SteadyAudible(s->previousGains[1], gains[1], ramp)) {
            // The common case (a mono sound on a stereo output, gains not
            // moving) skips the scratch; the sums are the same.
            PickMonoToStereo(bytes)(mix + static_cast<size_t>(offset) * 2, s->previousGains[0], s->previousGains[1],
                                    count, buffer, s, step);
        } else if (channels == 1 && stride == 2) {
            // Any other mono sound on a stereo output also skips the scratch.
            // A ramp, when there is one, covers every frame mixed, so it never
            // reaches the constant part; an output that does not ramp holds its
            // previous gain, or adds nothing when that is too quiet.
            const float inv = ramp > 0 ? 1.0f / static_cast<float>(ramp) : 0.0f;
            float start[2], slope[2];
            for (int j = 0; j < 2; ++j) {
                const float st = (gains[j] - s->previousGains[j]) * inv;
                const bool ramps = std::fabs(st) > kRampEpsilon;
                start[j] = ramps || std::fabs(s->previousGains[j]) > kSilentGain ? s->previousGains[j] : 0.0f;
                slope[j] = ramps ? st : 0.0f;
            }
            PickMonoToStereoRamp(bytes)(mix + static_cast<size_t>(offset) * 2, start[0], start[1], slope[0],
                                        slope[1], count, buffer, s, step);
        } else {
            const int32_t produced = resample(scratch, count, buffer, s, step);
            ALu_MixGains(channels, scratch, stride, mix, s->previousGains, gains, ramp,
                         offset, produced < count ? produced : count);
        }
        std::memcpy(s->previousGains, gains, sizeof s->previousGains);
        s->previousPitchFactor = gains[9];
        s->appliedGain = s->gain;
    }

    ALu_ConvertOutput(mix, out, static_cast<int32_t>(mixSamples), outBytes);
    alLastMixTime = static_cast<int64_t>(Timing_Time());
}

void ALu_UpdatePositions(ALCdevice_struct* device, int32_t frames) {
    if (!device || frames <= 0) return;
    ALCcontext_struct* context = alcGetCurrentContext();
    if (!context) return;
    MutexLock lock(ALCcontext_GetLock(context));

    for (ALsource_struct* s = context->sourceHead; s; s = s->next) {
        if (s->state != AL_PLAYING || !s->currentBuffer) continue;
        const int64_t step = ALu_SourceStep(s, s->currentBuffer, device, s->pitchFactor);
        const uint64_t n = static_cast<uint64_t>(s->delayedFrames > 0 ? s->delayedFrames : frames);
        const uint64_t acc = n * static_cast<uint64_t>(step) + (s->fraction & kALFractionMask);
        s->playPosition += acc >> kALFractionBits;
        s->fraction = static_cast<uint32_t>(acc & kALFractionMask);

        for (;;) {
            const ALbuffer_struct* b = s->currentBuffer;
            const uint64_t count = ReadableFrames(b);
            if (s->playPosition < count) break;
            if (s->looping) {
                const uint64_t loop = LoopStart(b, count);
                s->playPosition = count > loop ? loop + (s->playPosition - count) % (count - loop) : 0;
                break;
            }
            if (s->queueHead) {
                s->playPosition -= count;
                const ALbuffer_struct* next = NextInQueue(s, b);
                s->currentBuffer = const_cast<ALbuffer_struct*>(next);
                s->processed += 1;
                if (!next) {
                    s->playPosition = 0;
                    s->state = AL_STOPPED;
                    break;
                }
            } else {
                s->playPosition = 0;
                s->state = AL_STOPPED;
                break;
            }
        }
    }
}

void ALu_FreeBuffers() {
    MM_FREE(g_mixBuffer);
    g_mixBuffer = nullptr;
    g_mixBytes = 0;
    MM_FREE(g_scratch);
    g_scratch = nullptr;
    g_scratchBytes = 0;
}
