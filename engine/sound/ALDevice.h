// The audio library's device interface: the base record every output and
// capture device derives from, the silent null device, and the mapping of an
// output endpoint's mix format onto the library's sample formats.
#pragma once

#include <cstdint>

#include "engine/platform/Mutex.h"

// Channel ids of the panning table and output order: front left, front right,
// front centre, low-frequency, back left, back right, back centre, side left,
// side right.
inline constexpr int kALMaxChannels = 9;
// Directions of the panning table (a full turn).
inline constexpr int kALPanningPositions = 512;

// Device defaults: 16-bit stereo at 48 kHz, 1600-frame null-device blocks.
inline constexpr int32_t kALDefaultFrequency = 48000;
inline constexpr int32_t kALDefaultUpdateSize = 1600;

// The device interface. The base operations do nothing; AvailableSamples
// gives 0. Devices are made and deleted on the main thread; the worker thread
// only runs the mixer (or fills the capture ring).
struct ALCdevice_struct {
    ALCdevice_struct();
    virtual ~ALCdevice_struct();
    ALCdevice_struct(const ALCdevice_struct&) = delete;
    ALCdevice_struct& operator=(const ALCdevice_struct&) = delete;

    // A failing open records AL_INVALID_VALUE in the library's error word,
    // which makes the device open fall back to the null device.
    virtual void OpenPlayback(const char* name);
    virtual void ClosePlayback();
    virtual void ResetPlayback();
    virtual void StartPlayback();
    virtual void StopPlayback();
    virtual void OpenCapture(int32_t rate, int32_t bufferSamples);
    virtual void CloseCapture();
    virtual void StartCapture();
    virtual void StopCapture();
    virtual void CaptureSamples(void* out, int32_t samples);
    virtual int32_t AvailableSamples();

    // Sets the worker's stop flag under the thread's own mutex.
    void RequestStop();
    // Reads the stop flag under the same mutex (the worker, top of each loop).
    bool StopRequested();
    // Clears the flag before a (re)start.
    void ClearStop();

    int32_t contextCount = 0;                   // attached contexts (nothing raises it)
    int32_t format = 0;                         // AL_FORMAT_* of the output (AL_FORMAT_STEREO16)
    int32_t frequency = kALDefaultFrequency;    // frames per second
    int32_t updateSize = kALDefaultUpdateSize;  // frames per null-device block
    uint32_t listenerMask = 1;                  // ANDed with each source's mask by the mixer
    int32_t outputChannels = 2;
    int32_t outputOrder[kALMaxChannels] = {};   // channel id carried by each interleaved position
    float panning[kALPanningPositions][kALMaxChannels] = {};  // gain per channel per direction
    Thread* thread = nullptr;                   // the worker (its "TermMutex" guards stopFlag)
    void* blockBuffer = nullptr;                // null device: its mix block
    bool stopFlag = false;                      // written and read under thread->m_termMutex
};

// The silent stand-by: a thread that mixes 1600-frame blocks in real time on
// the engine clock and discards them.
struct ALCdevice_null : ALCdevice_struct {
    ALCdevice_null() = default;
    // Waits for the thread, then frees the thread record and the block.
    ~ALCdevice_null() override;

    // Starts "ALCdevice_null thread" at normal priority.
    void StartPlayback() override;
    void StopPlayback() override;
};

// The null device's thread body (argument: the device).
uint32_t ALCdevice_null_ThreadMain(Thread* thread);

// One pass of the null device's loop: with `start` the clock (microseconds)
// of the first frame not yet mixed and `now` the clock, mixes and advances
// every whole block that is due and moves `start` past them. Returns the
// blocks mixed. The thread calls this between sleeps; tests drive it.
int32_t ALCdevice_null_Step(ALCdevice_struct* device, void* block, uint64_t* start, uint64_t now);
// The longest sleep of the null device's thread: a stop is seen within it.
inline constexpr uint32_t kALNullLongestSleepMs = 8;
// How long the null device's thread sleeps after a step: the milliseconds
// until its next block is due, rounded up, at least 1 and at most
// kALNullLongestSleepMs (a block is 33 ms long, so waking every millisecond
// would wake the thread over thirty times for each block it mixes).
uint32_t ALCdevice_null_SleepMs(const ALCdevice_struct* device, uint64_t start, uint64_t now);

// Bytes of one sample of one channel, and channels, of an AL_FORMAT_*
// (0 for an unknown format).
int32_t ALCdevice_BytesPerSample(int32_t format);
int32_t ALCdevice_Channels(int32_t format);

// An output endpoint's mix format.
inline constexpr uint16_t kALMixFormatTagPCM = 1;
inline constexpr uint16_t kALMixFormatTagFloat = 3;
inline constexpr uint16_t kALMixFormatTagExtensible = 0xFFFE;
struct ALMixFormat {
    uint16_t formatTag = kALMixFormatTagPCM;
    uint16_t channels = 2;
    uint32_t samplesPerSec = 48000;
    uint16_t bitsPerSample = 16;
    uint8_t subFormat[16] = {};  // extensible only: the sub-format GUID's bytes
};
// The IEEE-float sub-format {00000003-0000-0010-8000-00aa00389b71} in its
// in-memory byte order.
extern const uint8_t kALSubFormatFloat[16];
// The PCM sub-format {00000001-0000-0010-8000-00aa00389b71}.
extern const uint8_t kALSubFormatPCM[16];

// The library's output format for a mix format: float formats by channel
// count, else the 16- or 8-bit family by channel count, any other depth
// stereo float.
int32_t WASAPI_MixFormatToAL(const ALMixFormat& format);
