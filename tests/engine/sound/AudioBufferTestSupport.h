// Shared by the buffer sound, play queue and recorder tests: script buffers
// and posted events standing in for the runner's, a manual capture device
// whose packets the test hands in, and a fixture with the audio engine on a
// current context whose hand-mixed device (16-bit stereo at 8 kHz) plays.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/platform/Fatal.h"
#include "engine/sound/ALCapture.h"
#include "engine/sound/ALContext.h"
#include "engine/sound/ALMixer.h"
#include "engine/sound/AudioBuffers.h"
#include "engine/sound/AudioMain.h"
#include "tests/engine/sound/SoundTestSupport.h"

namespace buffertest {

struct FakeBuffer {
    std::vector<uint8_t> bytes;
    int32_t used = 0;
    int32_t useCount = 0;
    int32_t holds = 0;
};
struct PostedEvent {
    int32_t event;
    int32_t a, b, c;  // 74: queue, buffer, shutdown; 73: buffer, channel, length
};

inline std::map<int32_t, FakeBuffer> g_buffers;
inline std::vector<PostedEvent> g_events;
inline int32_t g_nextBuffer = 0;

inline bool FindBuffer(int32_t id, uint8_t** data, int32_t* used) {
    auto it = g_buffers.find(id);
    if (it == g_buffers.end()) return false;
    if (data) *data = it->second.bytes.data();
    if (used) *used = it->second.used;
    return true;
}
inline int32_t HoldBuffer(int32_t id, int32_t delta) {
    auto it = g_buffers.find(id);
    if (it == g_buffers.end()) return -1;
    it->second.useCount += delta;
    it->second.holds += delta;
    return it->second.useCount;
}
inline int32_t CreateBuffer(int32_t size, uint8_t** data) {
    const int32_t id = g_nextBuffer++;
    g_buffers[id].bytes.assign(static_cast<size_t>(size), 0);
    *data = g_buffers[id].bytes.data();
    return id;
}
inline void SetUsed(int32_t id, int32_t used) { g_buffers[id].used = used; }
inline void PostQueue(int32_t queue, int32_t buffer, int32_t shutdown) {
    g_events.push_back({74, queue, buffer, shutdown});
}
inline void PostRecording(int32_t buffer, int32_t channel, int32_t length) {
    g_events.push_back({73, buffer, channel, length});
}

inline AudioBufferServices Services() {
    AudioBufferServices s;
    s.find = FindBuffer;
    s.hold = HoldBuffer;
    s.create = CreateBuffer;
    s.setUsed = SetUsed;
    s.postQueueEvent = PostQueue;
    s.postRecordingEvent = PostRecording;
    return s;
}

// A buffer whose used part is the bytes.
inline int32_t AddBuffer(const std::vector<uint8_t>& bytes) {
    const int32_t id = g_nextBuffer++;
    g_buffers[id].bytes = bytes;
    g_buffers[id].used = static_cast<int32_t>(bytes.size());
    return id;
}
// `samples` 16-bit samples counting up from `first`.
inline std::vector<uint8_t> S16(int32_t samples, int32_t first = 1) {
    std::vector<uint8_t> b;
    for (int32_t i = 0; i < samples; ++i) {
        const uint16_t v = static_cast<uint16_t>(first + i);
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    }
    return b;
}

inline std::string g_console;
inline void CaptureConsole(const char* text) { g_console += text; }

// The manual capture device: its stream format is what the test sets, and
// the test hands in the packets a host would.
struct ManualCaptureDevice : ALCdevice_capture {
    bool OpenStream(int32_t index, int32_t rate) override {
        opened = index;
        if (failOpen) return false;
        streamRate = nextRate ? nextRate : rate;
        streamChannels = nextChannels;
        streamBits = nextBits;
        return true;
    }
    void StartStream() override { started = true; }
    void CloseStream() override {
        started = false;
        m_streamOpen = false;
        ++closes;
    }
    ~ManualCaptureDevice() override { ++g_deleted; }

    int32_t opened = -1;
    bool started = false;
    int32_t closes = 0;
    static inline bool failOpen = false;
    static inline int32_t nextRate = 0, nextChannels = 1, nextBits = 32;
    static inline ManualCaptureDevice* g_last = nullptr;
    static inline int32_t g_deleted = 0;
};

inline std::vector<std::string> g_endpoints;
inline int32_t EndpointCount() { return static_cast<int32_t>(g_endpoints.size()); }
inline const char* EndpointName(int32_t i) { return g_endpoints[static_cast<size_t>(i)].c_str(); }
inline ALCdevice_capture* CreateManual() {
    ManualCaptureDevice::g_last = new ManualCaptureDevice();
    return ManualCaptureDevice::g_last;
}
inline ALCaptureBackend ManualBackend() {
    ALCaptureBackend b;
    b.count = EndpointCount;
    b.name = EndpointName;
    b.create = CreateManual;
    return b;
}

// The audio engine with fake buffers and events and a manual capture
// back-end, on a current context whose device the test mixes by hand.
class AudioBuffersTest : public soundtest::CurrentContextTest {
protected:
    void SetUp() override {
        soundtest::CurrentContextTest::SetUp();
        g_console.clear();
        g_buffers.clear();
        g_events.clear();
        g_nextBuffer = 0;
        g_endpoints.clear();
        ManualCaptureDevice::failOpen = false;
        ManualCaptureDevice::nextRate = 0;
        ManualCaptureDevice::nextChannels = 1;
        ManualCaptureDevice::nextBits = 32;
        ManualCaptureDevice::g_last = nullptr;
        ManualCaptureDevice::g_deleted = 0;
        previousHook = DebugOutput_SetHook(CaptureConsole);
        wasHeadless = g_Headless;
        g_Headless = true;  // error messages go to the console, not a dialog
        previousServices = Audio_SetBufferServices(Services());
        previousBackend = ZNOpenAL_SetCaptureBackend(ManualBackend());
        device.frequency = 8000;
        device.format = AL_FORMAT_STEREO16;
        ALu_InitPanning(&device);
        context->device = &device;
        Audio_SetDisabled(false);
        Audio_SetNewAudio(true);
        Audio_Init(nullptr);
        alGetError();
    }
    void TearDown() override {
        Audio_Quit();
        Audio_SetNewAudio(false);
        context->device = nullptr;
        ZNOpenAL_SetCaptureBackend(previousBackend);
        Audio_SetBufferServices(previousServices);
        g_Headless = wasHeadless;
        DebugOutput_SetHook(previousHook);
        soundtest::CurrentContextTest::TearDown();
    }
    // The device is stepped by hand: no wall-clock schedule, so a sound played
    // between two mixes starts at the next block's first frame (the mixer
    // would otherwise delay it by the real time since the last mix).
    void Mix(int32_t frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        alLastMixTime = 0;
        ALu_MixData(&device, out.data(), frames);
        ALu_UpdatePositions(&device, frames);
        alLastMixTime = 0;
    }
    std::string TakeConsole() {
        std::string out;
        out.swap(g_console);
        return out;
    }
    const char* LastError() { return error_last.GetStringText(); }

    ALCdevice_struct device;
    DebugOutputHook previousHook = nullptr;
    AudioBufferServices previousServices;
    ALCaptureBackend previousBackend;
    bool wasHeadless = false;
};

}  // namespace buffertest
