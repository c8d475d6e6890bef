// The audio library's context, listener, error word, device open with its
// fallback to the silent device, and the library's start-up and shut-down.
#include "engine/sound/ALContext.h"

#include <new>

#include "engine/code/Console.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sound/ALBuffer.h"
#include "engine/sound/ALCapture.h"
#include "engine/sound/ALDevice.h"
#include "engine/sound/ALMixer.h"
#include "engine/sound/ALSource.h"

std::atomic<int64_t> alPlayTimestamp{0};

namespace {

// One word serves the whole library, whichever context is current, so an error is kept even when
// there is no context.
std::atomic<int32_t> g_lastError{AL_NONE};
// Written by the main thread at start-up and shut-down; the mixing thread reads
// it at the start of every block.
std::atomic<ALCcontext_struct*> g_currentContext{nullptr};
bool g_open = false;
ALCcontext_struct* g_openContext = nullptr;
ZNOpenAL_RenderDeviceFactory g_renderFactory = nullptr;

// Runs the four open steps; with `checked`, stops at the first step that
// leaves an error pending and reports false.
bool OpenSteps(ALCdevice_struct* device, bool checked) {
    // In each test alGetError stands before `checked`, so it also runs in the unchecked case and
    // clears whatever the step left pending.
    device->OpenPlayback("null");
    if (alGetError() != AL_NONE && checked) return false;
    ALu_InitPanning(device);
    if (alGetError() != AL_NONE && checked) return false;
    device->ResetPlayback();
    if (alGetError() != AL_NONE && checked) return false;
    device->StartPlayback();
    if (alGetError() != AL_NONE && checked) return false;
    return true;
}

}  // namespace

// Hands back the caller's own default pointer, not a copy, so the text lives only as long as the
// caller's.
const char* Config_GetString(const char*, const char*, const char* defaultValue) { return defaultValue; }
int32_t Config_GetInt(const char*, const char*, int32_t defaultValue) { return defaultValue; }

void ALC_SetError(int32_t error) { g_lastError.store(error, std::memory_order_relaxed); }

// Reading and clearing are one atomic step, so an error stored by another thread at the same
// moment is either returned here or kept for the next call.
int32_t alGetError() { return g_lastError.exchange(AL_NONE, std::memory_order_relaxed); }

// ---------------------------------------------------------------------------
// Devices.

ZNOpenAL_RenderDeviceFactory ZNOpenAL_SetRenderDeviceFactory(ZNOpenAL_RenderDeviceFactory factory) {
    ZNOpenAL_RenderDeviceFactory previous = g_renderFactory;
    g_renderFactory = factory;
    return previous;
}

ALCdevice_struct* alcOpenDevice(const char* /*name*/) {
    // Without an installed factory the pointer is null and the silent device is opened directly.
    ALCdevice_struct* device = g_renderFactory ? g_renderFactory() : nullptr;
    if (device && OpenSteps(device, true)) return device;
    // A render device that failed a step may have started its thread: stop it
    // before deleting (the destructor waits for it).
    if (device) {
        device->StopPlayback();
        delete device;
    }
    Console_Output()->Output("Could not initialize audio output device.  Falling back to use dummy output.\n");
    device = new ALCdevice_null();
    // The result is ignored: the silent device is the last resort and is returned whatever its
    // steps report.
    OpenSteps(device, false);
    return device;
}

bool alcCloseDevice(ALCdevice_struct* device) {
    // A null device gives false here, while alcCaptureCloseDevice answers true for one.
    if (!device) return false;
    device->StopPlayback();
    device->ClosePlayback();
    delete device;
    return true;
}

int32_t ALCdevice_GetContextCount(ALCdevice_struct* device) { return device ? device->contextCount : 0; }

const char* alcGetString(ALCdevice_struct* device, int32_t parameter) {
    if (parameter == ALC_DEVICE_SPECIFIER) return device ? "ZNOpenAL Device" : nullptr;
    if (parameter == ALC_CAPTURE_DEVICE_SPECIFIER) {
        // Asking without a device rebuilds the capture name list, the same list
        // ALCapture_OpenByName searches, so this query comes before opening a capture device by
        // name.
        if (!device) return ALCapture_EnumerateDevices();
        Console_Debug()->Output("ZNOpenAl alcGetString currently does not support getting the name of a device\n");
        return nullptr;
    }
    Console_Debug()->Output("ZNOpenAl alcGetString currently does not support parameter %d\n", parameter);
    return nullptr;
}

void alcGetIntegerv(ALCdevice_struct* device, int32_t parameter, int32_t size, int32_t* out) {
    if (parameter != ALC_CAPTURE_SAMPLES) {
        Console_Debug()->Output("ZNOpenAl alcGetIntegerv currently does not support parameter %d\n", parameter);
        return;
    }
    // The count is in samples, not bytes. On a null device, a null output or a zero size nothing
    // is written, so the caller's variable keeps its old value.
    if (device && out && size > 0) out[0] = device->AvailableSamples();
}

// ---------------------------------------------------------------------------
// Contexts.

void ALlistener_Init(ALCcontext_struct* c) {
    for (int i = 0; i < 3; ++i) {
        c->listenerPosition[i] = 0.0f;
        c->listenerVelocity[i] = 0.0f;
        c->listenerUp[i] = 0.0f;
        c->listenerAt[i] = 0.0f;
    }
    // After the zeroing above, the listener sits at the origin with +Y up and faces along -Z.
    c->listenerUp[1] = 1.0f;
    c->listenerAt[2] = -1.0f;
    c->listenerGain = 1.0f;
}

void ALCcontext_Init(ALCcontext_struct* c, ALCdevice_struct* device) {
    c->distanceModel = 0;
    c->dopplerFactor = 1.0f;
    c->dopplerVelocity = 1.0f;
    c->speedOfSound = 343.3f;
    c->defaultListenerMask = 1;
    c->sourceHead = c->sourceTail = nullptr;
    // Source and buffer ids count up from 1, which for buffers leaves 0 free as the failure result
    // of Wav_Parse.
    c->nextSourceId = 1;
    c->freeSources = nullptr;
    c->bufferHead = c->bufferTail = nullptr;
    c->nextBufferId = 1;
    c->device = device;
}

ALCcontext_struct* alcCreateContext(ALCdevice_struct* device, const int32_t* /*attributes*/) {
    void* memory = MM_ALLOC(sizeof(ALCcontext_struct), true);
    if (!memory) return nullptr;
    // MM_ALLOC gives raw memory, so the constructor has to be run in place to set up the lock.
    // alcDestroyContext mirrors this with an explicit destructor call and MM_FREE.
    auto* c = new (memory) ALCcontext_struct();
    ALlistener_Init(c);
    ALCcontext_Init(c, device);
    return c;
}

void alcDestroyContext(ALCcontext_struct* c) {
    if (!c) return;
    // Clears the current pointer only if it is this context, so destroying another one leaves the
    // current context in use. No lock is taken here: the caller makes sure that no thread is still
    // working on the context.
    if (g_currentContext.load(std::memory_order_relaxed) == c) g_currentContext.store(nullptr, std::memory_order_release);
    // Active and deleted records are both chained through `next`, so one loop frees both lists,
    // though only the active one has valid `previous` links.
    ALsource_struct* lists[2] = {c->sourceHead, c->freeSources};
    for (ALsource_struct* s : lists) {
        while (s) {
            // The link is read before the record that holds it is freed.
            ALsource_struct* next = s->next;
            MM_FREE(s);
            s = next;
        }
    }
    ALbuffer_FreeAll(c);
    c->~ALCcontext_struct();
    MM_FREE(c);
}

bool alcMakeContextCurrent(ALCcontext_struct* context) {
    // The release store pairs with the acquire load in alcGetCurrentContext: a thread that sees
    // the pointer also sees the fields filled in before it was published. Null is allowed and
    // makes later library calls do nothing.
    g_currentContext.store(context, std::memory_order_release);
    return true;
}

ALCcontext_struct* alcGetCurrentContext() { return g_currentContext.load(std::memory_order_acquire); }

ALCdevice_struct* alcGetContextsDevice(ALCcontext_struct* context) { return context ? context->device : nullptr; }

// ---------------------------------------------------------------------------
// Listener and context parameters.

void alListener3f(int32_t parameter, float x, float y, float z) {
    ALCcontextCallLock l;
    if (!l.context) return;
    float* v;
    if (parameter == AL_POSITION) v = l.context->listenerPosition;
    else if (parameter == AL_VELOCITY) v = l.context->listenerVelocity;
    else {
        // An unknown parameter records the error and leaves both vectors unchanged.
        ALC_SetError(AL_INVALID_ENUM);
        return;
    }
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

void alListenerf(int32_t parameter, float value) {
    ALCcontextCallLock l;
    if (!l.context) return;
    // The gain test is a negated >=, so a NaN is refused along with negative values. Zero is
    // accepted, and there is no upper limit.
    if (parameter != AL_GAIN) ALC_SetError(AL_INVALID_ENUM);
    else if (!(value >= 0.0f)) ALC_SetError(AL_INVALID_VALUE);
    else l.context->listenerGain = value;
}

void alListenerfv(int32_t parameter, const float* values) {
    ALCcontextCallLock l;
    if (!l.context) return;
    if (!values) {
        ALC_SetError(AL_INVALID_VALUE);
        return;
    }
    switch (parameter) {
    case AL_POSITION:
    // The called function takes the context's lock again while this one still holds it, so the
    // lock must allow re-entry by the same thread.
    case AL_VELOCITY: alListener3f(parameter, values[0], values[1], values[2]); return;
    case AL_GAIN: alListenerf(parameter, values[0]); return;
    // Six floats are read, the facing direction first and then the up vector; {0, 0, -1, 0, 1, 0}
    // restores the default orientation. They are stored as given, without normalizing.
    case AL_ORIENTATION:
        for (int i = 0; i < 3; ++i) {
            l.context->listenerAt[i] = values[i];
            l.context->listenerUp[i] = values[3 + i];
        }
        return;
    default: ALC_SetError(AL_INVALID_ENUM); return;
    }
}

void alDistanceModel(int32_t model) {
    ALCcontextCallLock l;
    if (!l.context) return;
    // The range test relies on the distance model constants lying consecutively between these two.
    // A refused value leaves the old model in place.
    if (model == AL_NONE || (model >= AL_INVERSE_DISTANCE && model <= AL_EXPONENT_DISTANCE_CLAMPED))
        l.context->distanceModel = model;
    else
        ALC_SetError(AL_INVALID_VALUE);
}

void alSetDefaultListenerMask(uint32_t mask) {
    ALCcontextCallLock l;
    if (l.context) l.context->defaultListenerMask = mask;
}

// ---------------------------------------------------------------------------
// Library start-up and shut-down.

bool ZNOpenAL_IsOpen() { return g_open; }

bool ZNOpenAL_Open(int* argc, char** argv) {
    // The two arguments must be both null or both given, and are used for nothing else. A second
    // open without a close is refused.
    if (g_open || ((argc == nullptr) != (argv == nullptr))) return false;
    ALCdevice_struct* device = alcOpenDevice(nullptr);
    if (!device) return false;
    ALCcontext_struct* context = alcCreateContext(device, nullptr);
    if (!context) {
        // The device is already running by now, so it has to be stopped and closed here, as no one
        // else holds a pointer to it.
        alcCloseDevice(device);
        return false;
    }
    // The device started before this context existed; until this store, a block being mixed finds
    // no current context.
    alcMakeContextCurrent(context);
    g_openContext = context;
    g_open = true;
    return true;
}

bool ZNOpenAL_Close() {
    ALCcontext_struct* context = g_openContext;
    if (!g_open || !context) return false;
    // Unpublishing comes first, so calls and blocks that start from now on no longer pick up this
    // context.
    alcMakeContextCurrent(nullptr);
    // Read now, because the context that holds the pointer is freed on both paths below.
    ALCdevice_struct* device = context->device;
    if (ALCdevice_GetContextCount(device) != 0) {
        // The device stays open and may still be inside a block of this
        // context: wait that block out before freeing it.
        context->lock.Lock();
        context->lock.Unlock();
        alcDestroyContext(context);
        g_openContext = nullptr;
        // g_open is left true along with the device, so ZNOpenAL_IsOpen still reports true after
        // this return.
        return false;
    }
    // The mixing thread ends before the context it mixes is freed.
    alcCloseDevice(device);
    alcDestroyContext(context);
    // Reached only after the device has been closed; the path that keeps the device open leaves
    // these buffers alone.
    ALu_FreeBuffers();
    g_openContext = nullptr;
    g_open = false;
    return true;
}
