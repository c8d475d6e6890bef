// The capture ring, the capture device's packet conversion, the endpoint
// list over the host's back-end and the library's capture calls.
#include "engine/sound/ALCapture.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"

// ---------------------------------------------------------------------------
// Ring buffer.

RingBuffer::RingBuffer(int32_t size) {
    // The size is raised to at least 1 because both indices are taken modulo m_size, and a zero
    // would divide by zero.
    if (size < 1) size = 1;
    m_data = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(size), true));
    // If the allocation fails the size becomes 1, which makes Available and the free space both
    // come out as 0, so the ring acts as one that is empty and full at once.
    m_size = m_data ? size : 1;
}

RingBuffer::~RingBuffer() { MM_FREE(m_data); }

int32_t RingBuffer::Available() {
    MutexLock lock(m_lock);
    // Equal indices mean empty. Adding the size first keeps the sum from going negative once the
    // writer has wrapped: with size 8, read 6 and write 2, (2 + 8 - 6) % 8 gives 4 bytes.
    return (m_write + m_size - m_read) % m_size;
}

int32_t RingBuffer::Read(void* out, int32_t n) {
    // Available takes and releases the lock itself, so the count may be old by the time the copy
    // starts. A writer can only have added bytes since, so the count still holds as long as there
    // is one reader at a time.
    const int32_t available = Available();
    const int32_t k = n < available ? (n > 0 ? n : 0) : available;
    if (k == 0 || !m_data) return 0;
    MutexLock lock(m_lock);
    uint8_t* to = static_cast<uint8_t*>(out);
    // The copy runs to the end of the storage and then goes on from its start. With size 8, read 6
    // and k 4, two bytes come from offset 6 and two from offset 0.
    const int32_t first = k < m_size - m_read ? k : m_size - m_read;
    std::memcpy(to, m_data + m_read, static_cast<size_t>(first));
    if (k > first) std::memcpy(to + first, m_data, static_cast<size_t>(k - first));
    m_read = (m_read + k) % m_size;
    return k;
}

int32_t RingBuffer::Write(const void* in, int32_t n) {
    MutexLock lock(m_lock);
    if (!m_data || n <= 0) return 0;
    // The extra -1 keeps one byte unused, since a completely filled ring would have equal indices
    // and look empty. With size 8, read 6 and write 2 there are 4 bytes held and 3 free, 7 in all.
    const int32_t space = (m_read + m_size - m_write - 1) % m_size;
    const int32_t k = n < space ? n : space;
    const uint8_t* from = static_cast<const uint8_t*>(in);
    const int32_t first = k < m_size - m_write ? k : m_size - m_write;
    std::memcpy(m_data + m_write, from, static_cast<size_t>(first));
    if (k > first) std::memcpy(m_data, from + first, static_cast<size_t>(k - first));
    m_write = (m_write + k) % m_size;
    return k;
}

// ---------------------------------------------------------------------------
// Capture device.

namespace {

// Read-position steps are counted in 1/16384 frames.
constexpr int64_t kPositionOne = 16384;

// A scaled sample as a 16-bit value: out-of-range levels clip instead of
// wrapping, and a NaN is silence.
int16_t ClampSample(float level) {
    // A NaN is the one value unequal to itself. It would fail both range tests below and reach the
    // integer cast, whose result is then undefined, so it is caught first.
    if (!(level == level)) return 0;
    if (level >= 32767.0f) return 32767;
    if (level <= -32768.0f) return -32768;
    return static_cast<int16_t>(static_cast<int32_t>(level));
}

}  // namespace

ALCdevice_capture::~ALCdevice_capture() {
    delete m_ring;
    m_ring = nullptr;
}

void ALCdevice_capture::OpenCapture(int32_t rate, int32_t bufferSamples) {
    // The ring stays until the destructor, even after CloseCapture, so a device object opens its
    // stream successfully at most once.
    if (m_ring || m_streamOpen) return;
    // These are the defaults for float mono; OpenStream may overwrite them with the format it
    // really got, so they must be set before it is called.
    streamRate = rate;
    streamChannels = 1;
    streamBits = 32;
    if (!OpenStream(endpointIndex, rate)) return;
    m_streamOpen = true;
    // The ring has to exist before StartStream, because packets can arrive from another thread as
    // soon as the stream runs. At two bytes a sample, 32000 samples make a ring of 64000 bytes.
    m_ring = new RingBuffer(bufferSamples * 2);
    StartStream();
}

void ALCdevice_capture::CloseCapture() {
    if (m_streamOpen) CloseStream();
    m_streamOpen = false;
}

// The flag only selects real or zero samples in ProcessPacket. Starting does not empty the ring,
// so samples stored earlier are read out first.
void ALCdevice_capture::StartCapture() { recording.store(true, std::memory_order_relaxed); }
void ALCdevice_capture::StopCapture() { recording.store(false, std::memory_order_relaxed); }

void ALCdevice_capture::CaptureSamples(void* out, int32_t samples) {
    // When fewer samples are waiting than asked for, the rest of the output is left untouched and
    // no count is returned; AvailableSamples tells beforehand how many there are.
    if (!m_ring || !out || samples <= 0) return;
    m_ring->Read(out, samples * 2);
}

int32_t ALCdevice_capture::AvailableSamples() { return m_ring ? m_ring->Available() / 2 : 0; }

// Returns the number of samples converted, including those dropped for lack of room. An empty
// 64000-byte ring takes 63998 bytes: 63999 are free, rounded down to whole samples.
int32_t ALCdevice_capture::FlushBlock(int32_t samples) {
    if (samples <= 0 || !m_ring) return 0;
    // What does not fit is dropped, in whole samples: the ring holds an odd
    // number of bytes when full, and half a sample would shift every later
    // one. Only this side writes, so the free space can only grow meanwhile.
    const int32_t space = (m_ring->Size() - 1 - m_ring->Available()) & ~1;
    const int32_t bytes = samples * 2;
    m_ring->Write(m_block, bytes < space ? bytes : space);
    return samples;
}

int32_t ALCdevice_capture::ConvertPiece(int32_t frames) {
    int32_t made = 0, held = 0;
    // Integer samples are copied as they are, without the rate step used below, so such a stream
    // must already run at kALCaptureRate.
    if (streamChannels == 1 && streamBits == 16) {
        const int16_t* in = reinterpret_cast<const int16_t*>(m_scratch);
        for (int32_t i = 0; i < frames; ++i) {
            m_block[held++] = in[i];
            if (held == kALCaptureBlockSamples) made += FlushBlock(held), held = 0;
        }
        return made + FlushBlock(held);
    }
    // The step is the number of input frames per output sample in fixed point. A 48000 Hz stream
    // gives 3 * 16384 = 49152, so every third frame is taken; 44100 Hz gives 45158, about 2.756
    // frames.
    const int64_t step = static_cast<int64_t>(static_cast<double>(streamRate) / kALCaptureRate * kPositionOne);
    // A stream rate of zero or less would leave the loop below without progress.
    if (step <= 0) return 0;
    const int64_t end = static_cast<int64_t>(frames) * kPositionOne;
    const bool stereo = streamChannels == 2;
    for (; m_readPosition < end; m_readPosition += step) {
        // The division drops the fraction, so the sample is the frame at or just before the
        // position, with no interpolation.
        const int64_t frame = m_readPosition / kPositionOne;
        float level;
        if (stereo) {
            const float left = m_scratch[2 * frame], right = m_scratch[2 * frame + 1];
            level = (left * 32767.0f + right * 32767.0f) * 0.5f;
        } else {
            level = m_scratch[frame] * 32767.0f;
        }
        m_block[held++] = ClampSample(level);
        if (held == kALCaptureBlockSamples) made += FlushBlock(held), held = 0;
    }
    // The next piece continues where this one's frames end.
    m_readPosition -= end;
    // Writes the last, partly filled block; with nothing held it adds 0.
    return made + FlushBlock(held);
}

int32_t ALCdevice_capture::ProcessPacket(const void* data, int32_t frames, bool silent) {
    const bool handled = (streamChannels == 1 && (streamBits == 16 || streamBits == 32)) ||
                         (streamChannels == 2 && streamBits == 32);
    if (!handled) {
        DebugConsole_Output("Unhandled input format : %d channels, %d bits per sample\n", streamChannels, streamBits);
        return 0;
    }
    if (frames <= 0) return 0;
    const int32_t frameBytes = streamBits / 8 * streamChannels;
    // The scratch is 8192 bytes, so a piece is at most 2048 float mono frames, 1024 float stereo
    // frames or 4096 16-bit mono frames.
    const int32_t pieceFrames = static_cast<int32_t>(sizeof m_scratch) / frameBytes;
    // The recording flag is read once, so a start or stop takes effect at a packet boundary. Zeros
    // go through the same conversion, which keeps the ring advancing at the stream's pace.
    const bool zeros = silent || !data || !recording.load(std::memory_order_relaxed);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // The position carries over between the pieces of one packet, not between packets. At 48000 Hz
    // mono a full piece of 2048 frames reads frames 0 to 2046, and the next piece starts at its
    // frame 1.
    m_readPosition = 0;
    int32_t made = 0;
    for (int32_t done = 0; done < frames;) {
        const int32_t n = frames - done < pieceFrames ? frames - done : pieceFrames;
        const size_t pieceBytes = static_cast<size_t>(n) * static_cast<size_t>(frameBytes);
        if (zeros)
            std::memset(m_scratch, 0, pieceBytes);
        else
            std::memcpy(m_scratch, bytes + static_cast<size_t>(done) * static_cast<size_t>(frameBytes), pieceBytes);
        made += ConvertPiece(n);
        done += n;
    }
    return made;
}

// ---------------------------------------------------------------------------
// Endpoint list and the library calls.

namespace {

ALCaptureBackend g_backend;
// Callers receive a pointer to this storage, so the next enumeration rewrites the text they hold.
char g_nameList[kALCaptureNameListBytes] = {};
// The back-end index of each name in the list, in list order.
int32_t g_entryIndex[kALCaptureNameListBytes / 2] = {};
int32_t g_entryCount = 0;

}  // namespace

ALCaptureBackend ZNOpenAL_SetCaptureBackend(const ALCaptureBackend& backend) {
    return std::exchange(g_backend, backend);
}

const char* ALCapture_EnumerateDevices() {
    std::memset(g_nameList, 0, sizeof g_nameList);
    g_entryCount = 0;
    if (!g_backend.count || !g_backend.name) return g_nameList;
    const int32_t count = g_backend.count();
    size_t used = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* name = g_backend.name(i);
        if (!name || name[0] == 0) continue;
        const size_t n = std::strlen(name) + 1;
        // The closing empty name needs its byte too.
        if (used + n + 1 > sizeof g_nameList) {
            DebugConsole_Output("out of space for device string %d\n", i);
            // The listing ends at the first name that does not fit; later, shorter names are not
            // tried.
            break;
        }
        std::memcpy(g_nameList + used, name, n);
        used += n;
        // Skipped endpoints make list positions differ from back-end indices: with endpoint 1
        // unnamed, entries 0 and 1 map to endpoints 0 and 2. An entry takes at least two bytes, so
        // the index array cannot overflow.
        g_entryIndex[g_entryCount++] = i;
    }
    g_nameList[used] = 0;
    return g_nameList;
}

ALCdevice_capture* ALCapture_OpenByName(const char* name) {
    if (!name) name = "";
    int32_t entry = 0;
    // Searches the list left by the last ALCapture_EnumerateDevices; before any enumeration it is
    // empty and nothing matches.
    for (const char* text = g_nameList; *text; text += std::strlen(text) + 1, ++entry) {
        if (std::strcmp(text, name) != 0) continue;
        // The first entry with a matching name decides the result: if its device cannot be created
        // or opened, later entries with the same name are not tried.
        ALCdevice_capture* device = g_backend.create ? g_backend.create() : nullptr;
        if (!device) return nullptr;
        device->endpointIndex = g_entryIndex[entry];
        device->OpenCapture(kALCaptureRate, kALCaptureRingSamples);
        if (device->IsOpen()) return device;
        delete device;
        return nullptr;
    }
    DebugConsole_Output("could not find device %s\n", name);
    return nullptr;
}

ALCdevice_struct* alcCaptureOpenDevice(const char* name, int32_t, int32_t, int32_t) {
    return ALCapture_OpenByName(name);
}

bool alcCaptureCloseDevice(ALCdevice_struct* device) {
    if (!device) return true;
    // The order matters: CloseCapture returns once no packet is being handed in, and only then may
    // the delete free the ring that packets are written to.
    device->StopCapture();
    device->CloseCapture();
    delete device;
    return true;
}

void alcCaptureStart(ALCdevice_struct* device) {
    if (device) device->StartCapture();
}

void alcCaptureStop(ALCdevice_struct* device) {
    if (device) device->StopCapture();
}

void alcCaptureSamples(ALCdevice_struct* device, void* out, int32_t samples) {
    if (device) device->CaptureSamples(out, samples);
}
