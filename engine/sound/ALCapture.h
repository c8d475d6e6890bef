// Audio capture of the audio library: the ring buffer the capture side fills
// and the main thread drains, the capture device that turns each packet of
// the endpoint's stream into 16 kHz mono 16-bit samples, the endpoint list
// and the library's capture calls. The endpoints themselves come from a
// back-end the host installs; without one there are none.
#pragma once

#include <cstdint>

#include "engine/platform/Mutex.h"
#include "engine/sound/ALDevice.h"

// Bytes of one ring. Both indices wrap at the size; one byte always stays
// free, so at most size - 1 bytes are held. Every call takes the lock.
class RingBuffer {
public:
    explicit RingBuffer(int32_t size);
    ~RingBuffer();
    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    int32_t Available();
    // Copies min(Available, n) bytes out; returns how many.
    int32_t Read(void* out, int32_t n);
    // Copies as many of the n bytes as fit; returns how many.
    int32_t Write(const void* in, int32_t n);
    int32_t Size() const { return m_size; }

private:
    Mutex m_lock{"ZNRingBufferMutex"};
    uint8_t* m_data = nullptr;
    int32_t m_size = 0;
    int32_t m_read = 0;
    int32_t m_write = 0;
};

// Capture runs at this rate, mono, 16-bit, into a ring of this many samples.
inline constexpr int32_t kALCaptureRate = 16000;
inline constexpr int32_t kALCaptureRingSamples = 32000;
// The float scratch a packet is copied into, and the converted block.
inline constexpr int32_t kALCaptureScratchFloats = 2048;
inline constexpr int32_t kALCaptureBlockSamples = 2048;
// The endpoint name list: names ended by a NUL, the list by an empty name.
inline constexpr int32_t kALCaptureNameListBytes = 1024;

// A capture device. The host derives from it for one endpoint kind: its
// OpenStream opens endpoint `index` (asking for float mono at the rate) and
// fills the stream format it got, then the host's thread or callback hands
// every packet to ProcessPacket.
struct ALCdevice_capture : ALCdevice_struct {
    ALCdevice_capture() = default;
    // Frees the ring; the derived device has closed its stream by then.
    ~ALCdevice_capture() override;

    // Opens the stream, makes the ring of bufferSamples 16-bit samples and
    // starts the stream (recording off). A failing step leaves it closed.
    void OpenCapture(int32_t rate, int32_t bufferSamples) override;
    // Stops the stream (waiting for its thread or callback) and closes it.
    void CloseCapture() override;
    void StartCapture() override;
    void StopCapture() override;
    // Copies up to `samples` 16-bit samples out of the ring.
    void CaptureSamples(void* out, int32_t samples) override;
    // 16-bit samples waiting in the ring.
    int32_t AvailableSamples() override;

    // The host's side. OpenStream: false when the endpoint cannot be opened.
    virtual bool OpenStream(int32_t index, int32_t rate) = 0;
    virtual void StartStream() = 0;
    // Returns once no packet is being handed in any more.
    virtual void CloseStream() = 0;
    // True once the stream is open and delivering.
    bool IsOpen() const { return m_ring != nullptr && m_streamOpen; }

    // One packet of `frames` frames of the stream format (any thread; one at
    // a time). Silent packets, and every packet while recording is off, go
    // in as zeros. The packet is converted in pieces that fit the scratch.
    // Returns the samples written to the ring.
    int32_t ProcessPacket(const void* data, int32_t frames, bool silent);

    int32_t endpointIndex = -1;
    int32_t streamRate = kALCaptureRate;   // the stream's format once opened
    int32_t streamChannels = 1;
    int32_t streamBits = 32;               // 32: float samples; 16: integer ones
    std::atomic<bool> recording{false};

protected:
    bool m_streamOpen = false;

private:
    // Converts `frames` frames in the scratch onward from the carried read
    // position, writing each full block to the ring; returns the samples made.
    int32_t ConvertPiece(int32_t frames);
    int32_t FlushBlock(int32_t samples);

    RingBuffer* m_ring = nullptr;
    int64_t m_readPosition = 0;            // in 1/16384 frames, within the packet being converted
    float m_scratch[kALCaptureScratchFloats] = {};
    int16_t m_block[kALCaptureBlockSamples] = {};
};

// The capture back-end the host installs: the names of its endpoints in
// order, and a new (unopened) device of its kind.
struct ALCaptureBackend {
    // The number of endpoints; name(i) the text of endpoint i (null: skip it).
    int32_t (*count)() = nullptr;
    const char* (*name)(int32_t index) = nullptr;
    ALCdevice_capture* (*create)() = nullptr;
};
// Installs the back-end (copied; null fields: no endpoints); returns the old one.
ALCaptureBackend ZNOpenAL_SetCaptureBackend(const ALCaptureBackend& backend);

// Rebuilds the name list from the back-end and returns it.
const char* ALCapture_EnumerateDevices();
// A device open on the first endpoint of the last list with this name, or
// null ("could not find device %s\n" when no name matches).
ALCdevice_capture* ALCapture_OpenByName(const char* name);

// The library's capture calls. The frequency, format and buffer size are
// ignored: capture always runs at 16 kHz mono 16-bit into 32000 samples.
ALCdevice_struct* alcCaptureOpenDevice(const char* name, int32_t frequency, int32_t format, int32_t bufferSize);
// Stops and closes the device, then deletes it.
bool alcCaptureCloseDevice(ALCdevice_struct* device);
void alcCaptureStart(ALCdevice_struct* device);
void alcCaptureStop(ALCdevice_struct* device);
void alcCaptureSamples(ALCdevice_struct* device, void* out, int32_t samples);
