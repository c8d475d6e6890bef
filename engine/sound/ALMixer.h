// The audio library's software mixer: spatialises each playing source into a
// gain per output channel and a Doppler pitch factor, resamples its buffers to
// the device rate, mixes them with gain ramps and converts the block to the
// device's sample format; then advances the sources through their buffers.
#pragma once

#include <cstdint>

struct ALsource_struct;
struct ALbuffer_struct;
struct ALCcontext_struct;
struct ALCdevice_struct;

// Channel ids of the panning table and the output order.
enum ALChannel : int32_t {
    kALChannelFL = 0,
    kALChannelFR = 1,
    kALChannelFC = 2,
    kALChannelLFE = 3,
    kALChannelBL = 4,
    kALChannelBR = 5,
    kALChannelBC = 6,
    kALChannelSL = 7,
    kALChannelSR = 8,
};

// Read positions carry a 14-bit fraction of a frame.
inline constexpr int32_t kALFractionBits = 14;
inline constexpr int64_t kALFractionOne = int64_t{1} << kALFractionBits;
inline constexpr int64_t kALFractionMask = kALFractionOne - 1;
// The largest per-frame step: 131072 frames per output frame keeps 64-bit
// position arithmetic far from overflow whatever the pitch.
inline constexpr int64_t kALMaxStep = 0x7FFFFFFF;

// The end time (Timing_Time microseconds) of the last mixed block; 0 before
// the first.
extern int64_t alLastMixTime;

// Builds the device's output channel count, output order and panning table
// from its format's channel count. Called when the device is opened.
void ALu_InitPanning(ALCdevice_struct* device);

// Fills `frames` frames of the device's format at `out` from the current
// context's playing sources (nothing is written without a current context).
void ALu_MixData(ALCdevice_struct* device, void* out, int32_t frames);
// Advances the playing sources by `frames` frames; called right after each
// ALu_MixData with the same count.
void ALu_UpdatePositions(ALCdevice_struct* device, int32_t frames);

// out[0..8]: the gain of each output position; out[9]: the Doppler pitch
// factor. Non-finite results come out as gain 0 and factor 1.
void ALu_CalcSourceParams(const ALsource_struct* source, const ALCcontext_struct* context,
                          const ALCdevice_struct* device, float sourceGain, float out[10]);

// The fixed-point read step of a source's current buffer at a pitch factor,
// truncated toward zero, 0..kALMaxStep.
int64_t ALu_SourceStep(const ALsource_struct* source, const ALbuffer_struct* buffer,
                       const ALCdevice_struct* device, float pitchFactor);

// A resampler: writes up to `frames` frames (interleaved by source channel)
// into `scratch` from the source's position in `buffer` and returns how many
// it produced; fewer when a non-looping source runs out of buffers. The
// source's position is not written back.
using ALuResampler = int32_t (*)(float* scratch, int32_t frames, const ALbuffer_struct* buffer,
                                 const ALsource_struct* source, int64_t step);
int32_t Resample_Mono8(float*, int32_t, const ALbuffer_struct*, const ALsource_struct*, int64_t);
int32_t Resample_Mono16(float*, int32_t, const ALbuffer_struct*, const ALsource_struct*, int64_t);
int32_t Resample_MonoFloat(float*, int32_t, const ALbuffer_struct*, const ALsource_struct*, int64_t);
int32_t Resample_Stereo8(float*, int32_t, const ALbuffer_struct*, const ALsource_struct*, int64_t);
int32_t Resample_Stereo16(float*, int32_t, const ALbuffer_struct*, const ALsource_struct*, int64_t);
int32_t Resample_StereoFloat(float*, int32_t, const ALbuffer_struct*, const ALsource_struct*, int64_t);
// The resampler for a buffer's channels (1 or 2) and bytes per sample (1, 2
// or 4); null for anything else.
ALuResampler ALu_PickResampler(int32_t channels, int32_t bytesPerSample);

// Adds `count` frames of the scratch into the mix buffer at frame `offset`,
// each (source channel, output position) ramping from previous to new gain
// (times its stereo route) over `rampLength` frames.
void ALu_MixGains(int32_t sourceChannels, const float* scratch, int32_t outputChannels, float* mix,
                  const float* previousGains, const float* newGains, int32_t rampLength, int32_t offset,
                  int32_t count);

// How much of a stereo source channel (0 left, 1 right) goes to an output
// position; 0 for combinations without a route.
float ALu_StereoRouteGain(int32_t outputChannels, int32_t sourceChannel, int32_t outputPosition);

// The direction (radians, 0 ahead, positive to the right) of a panning table
// position.
float ALu_LUTPosToAngle(int32_t position);

// Converts `samples` mix samples into the device's sample size (2: 16-bit
// with clamping, 4: float); other sizes leave out untouched.
void ALu_ConvertOutput(const float* mix, void* out, int32_t samples, int32_t bytesPerSample);

// Frees the mix buffer and scratch (library shut-down).
void ALu_FreeBuffers();
