// Buffers of the audio library: generation, filling (the caller's bytes, not
// a copy), queries and deletion; and the RIFF WAVE loader over memory.
#include "engine/sound/ALBuffer.h"

#include "engine/code/ScriptValue.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sound/ALContext.h"
#include "engine/sound/ALDevice.h"

namespace {

// The name every buffer has until one is given; never freed.
char g_defaultBufferName[] = "test";

// Accepts two runs of consecutive format values. alBufferData relies on this check before it
// divides by the frame size.
bool FormatAccepted(int32_t format) {
    return (format >= AL_FORMAT_MONO8 && format <= AL_FORMAT_STEREO16) ||
           (format >= AL_FORMAT_MONO_FLOAT32 && format <= AL_FORMAT_STEREO_DOUBLE_EXT);
}

// The caller must take the buffer out of its list first or drop the whole list. Owned data and
// given names go back through MM_FREE, so they must come from the matching allocator; the shared
// default name is not on the heap and is left alone.
void FreeBuffer(ALbuffer_struct* b) {
    if ((b->flags & kALBufferOwnsData) && b->data) MM_FREE(const_cast<uint8_t*>(b->data));
    if (b->name != g_defaultBufferName) MM_FREE(b->name);
    MM_FREE(b);
}

}  // namespace

int32_t ZNOpenAL_FormatBytes(int32_t format) { return ALCdevice_BytesPerSample(format); }
int32_t ZNOpenAL_FormatChannels(int32_t format) { return ALCdevice_Channels(format); }

// Buffers join the list at its tail with ever larger ids, so the list is in
// id order: the walk starts at the nearer end and stops once it has passed
// the id. The buffer just made, the one a load fills, is found at once.
ALbuffer_struct* ALbuffer_Find(ALCcontext_struct* context, int32_t id) {
    if (!context || id == 0 || !context->bufferHead) return nullptr;
    // Widened to 64 bits so that the difference of two distant ids can't overflow.
    const int64_t fromHead = int64_t(id) - context->bufferHead->id;
    const int64_t fromTail = int64_t(context->bufferTail->id) - id;
    if (fromHead < 0 || fromTail < 0) return nullptr;
    // With ids 3, 7, 8 and 20, a search for 10 is 7 from the head and 10 from the tail, so it
    // walks from the head and gives up at 20.
    if (fromHead <= fromTail) {
        for (ALbuffer_struct* b = context->bufferHead; b && b->id <= id; b = b->next)
            if (b->id == id) return b;
    } else {
        for (ALbuffer_struct* b = context->bufferTail; b && b->id >= id; b = b->previous)
            if (b->id == id) return b;
    }
    return nullptr;
}

// Frees every buffer of a context that is going away, whatever holds it.
void ALbuffer_FreeAll(ALCcontext_struct* context) {
    ALbuffer_struct* b = context->bufferHead;
    while (b) {
        // Read before the buffer is freed, as the link goes with it.
        ALbuffer_struct* next = b->next;
        FreeBuffer(b);
        b = next;
    }
    context->bufferHead = context->bufferTail = nullptr;
}

void alGenBuffers(int32_t n, int32_t* ids) {
    ALCcontextCallLock l;
    ALCcontext_struct* c = ALC_NamesCall(l.context, n, ids);
    if (!c) return;
    for (int32_t i = 0; i < n; ++i) {
        // Only id, name and links are set here. The use count, flags and frame size must come
        // cleared from the allocation, because other calls test them before any data is set.
        auto* b = static_cast<ALbuffer_struct*>(MM_ALLOC(sizeof(ALbuffer_struct), true));
        // Ids are not handed out again after a deletion, which keeps the list in the order
        // ALbuffer_Find depends on.
        b->id = c->nextBufferId++;
        b->name = g_defaultBufferName;
        ALList_Append(c->bufferHead, c->bufferTail, b);
        ids[i] = b->id;
    }
}

void alDeleteBuffers(int32_t n, const int32_t* ids) {
    ALCcontextCallLock l;
    ALCcontext_struct* c = ALC_NamesCall(l.context, n, ids);
    if (!c) return;
    for (int32_t i = 0; i < n; ++i) {
        ALbuffer_struct* b = ALbuffer_Find(c, ids[i]);
        // Unknown and held ids are passed over without an error, and the rest of the list is still
        // deleted. An id listed twice is simply not found the second time.
        if (!b || b->useCount != 0) continue;  // a held buffer stays
        ALList_Unlink(c->bufferHead, c->bufferTail, b);
        FreeBuffer(b);
    }
}

// Keeps the caller's pointer, so the bytes must stay valid as long as the buffer uses them. All
// checks come before the first change, so a refused call leaves the old contents as they were.
void alBufferData(int32_t id, int32_t format, const void* data, int32_t size, int32_t frequency) {
    ALCcontextCallLock l;
    if (!l.context) return;
    ALbuffer_struct* b = ALbuffer_Find(l.context, id);
    if (!b) {
        ALC_SetError(AL_INVALID_NAME);
        return;
    }
    // A buffer in use can't be refilled, since its format and frame count would change under
    // whatever holds it.
    if (size <= 0 || b->useCount != 0) {
        ALC_SetError(AL_INVALID_VALUE);
        return;
    }
    if (!FormatAccepted(format)) {
        ALC_SetError(AL_INVALID_ENUM);
        return;
    }
    const int32_t frameSize = ALCdevice_BytesPerSample(format) * ALCdevice_Channels(format);
    // A rate of 0 or less would never advance and divides offsets; no data
    // would be read from null.
    if (size % frameSize != 0 || frequency <= 0 || !data) {
        ALC_SetError(AL_INVALID_VALUE);
        return;
    }
    // Frees the old owned bytes unless the same block is handed in again. The ownership flag stays
    // set, so the new bytes are owned too.
    if ((b->flags & kALBufferOwnsData) && b->data && b->data != data) MM_FREE(const_cast<uint8_t*>(b->data));
    b->format = format;
    b->size = size;
    b->data = static_cast<const uint8_t*>(data);
    b->frequency = frequency;
    b->frameSize = frameSize;
    b->frames = size / frameSize;
    b->loopStart = 0;
}

// Swaps the bytes of a filled buffer while keeping its format, rate and loop start. Unlike
// alBufferData it doesn't look at the use count, so it also works on a held buffer.
void alBufferRepoint(int32_t id, const void* data, int32_t size) {
    ALCcontextCallLock l;
    if (!l.context) return;
    ALbuffer_struct* b = ALbuffer_Find(l.context, id);
    if (!b) {
        ALC_SetError(AL_INVALID_NAME);
        return;
    }
    // Owned bytes would lose their last pointer here, and a buffer that was never filled has no
    // frame size to divide by.
    if ((b->flags & kALBufferOwnsData) || b->frameSize <= 0) {
        ALC_SetError(AL_INVALID_VALUE);
        return;
    }
    if (!data || size < 0) size = 0;
    // Rounds down to whole frames where alBufferData would refuse: 10 bytes at 4 a frame become 8,
    // or 2 frames. Null data or less than a frame leaves the buffer empty.
    b->size = size - size % b->frameSize;
    b->data = b->size > 0 ? static_cast<const uint8_t*>(data) : nullptr;
    b->frames = b->size / b->frameSize;
}

// On an error the target is left unwritten, so a caller can't tell from it alone that the query
// failed.
void alGetBufferi(int32_t id, int32_t parameter, int32_t* out) {
    ALCcontextCallLock l;
    if (!l.context) return;
    ALbuffer_struct* b = ALbuffer_Find(l.context, id);
    if (!b) {
        ALC_SetError(AL_INVALID_NAME);
        return;
    }
    if (!out) {
        ALC_SetError(AL_INVALID_VALUE);
        return;
    }
    switch (parameter) {
    case AL_FREQUENCY: *out = b->frequency; return;
    case AL_BITS: *out = ALCdevice_BytesPerSample(b->format) * 8; return;
    case AL_CHANNELS: *out = ALCdevice_Channels(b->format); return;
    case AL_SIZE: *out = b->size; return;
    default: ALC_SetError(AL_INVALID_ENUM); return;
    }
}

bool alIsBuffer(int32_t id) {
    ALCcontextCallLock l;
    // A missing context is handled by ALbuffer_Find, so this gives false and sets no error.
    return ALbuffer_Find(l.context, id) != nullptr;
}

void alBufferName(int32_t id, const char* text) {
    ALCcontextCallLock l;
    ALbuffer_struct* b = ALbuffer_Find(l.context, id);
    if (!b || !text) return;
    // Copied before the old name is freed, because the text passed in may be that very name.
    char* copy = String_Duplicate(text);
    if (b->name != g_defaultBufferName) MM_FREE(b->name);
    b->name = copy;
}

// Hands the bytes over: from now on refilling or deleting the buffer frees them, and
// alBufferRepoint refuses it.
void alBufferOwnsData(int32_t id) {
    ALCcontextCallLock l;
    ALbuffer_struct* b = ALbuffer_Find(l.context, id);
    if (b) b->flags |= kALBufferOwnsData;
}

// Gives the id of a filled buffer or 0. The samples aren't copied, so data must outlive the
// buffer; layouts other than mono or stereo at 8 or 16 bits are refused.
int32_t ZNOpenAL_BufferFromPCM(const void* data, int32_t size, int32_t channels, int32_t bits, int32_t rate) {
    int32_t id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NONE || id == 0) return 0;
    int32_t format = 0;
    if (channels == 1 && bits == 8) format = AL_FORMAT_MONO8;
    else if (channels == 1 && bits == 16) format = AL_FORMAT_MONO16;
    else if (channels == 2 && bits == 8) format = AL_FORMAT_STEREO8;
    else if (channels == 2 && bits == 16) format = AL_FORMAT_STEREO16;
    if (format != 0) {
        alBufferData(id, format, data, size, rate);
        if (alGetError() == AL_NONE) return id;
    }
    alDeleteBuffers(1, &id);  // the unfilled buffer would only leak
    return 0;
}

// ---------------------------------------------------------------------------
// RIFF WAVE.

namespace {

// The cursor and the count of bytes left move together. Each read checks the count first, so a
// failed one moves neither.
struct WavReader {
    const uint8_t* cursor;
    uint32_t remaining;
};

bool Wav_ReadU32(WavReader* r, uint32_t* out) {
    if (r->remaining < 4) return false;
    // Built byte by byte, lowest first, so neither the alignment of the image nor the byte order
    // of the machine matters.
    const uint8_t* p = r->cursor;
    *out = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
    r->cursor += 4;
    r->remaining -= 4;
    return true;
}

bool Wav_ReadU16(WavReader* r, uint32_t* out) {
    if (r->remaining < 2) return false;
    *out = static_cast<uint32_t>(r->cursor[0]) | (static_cast<uint32_t>(r->cursor[1]) << 8);
    r->cursor += 2;
    r->remaining -= 2;
    return true;
}

bool Wav_Skip(WavReader* r, uint32_t n) {
    if (r->remaining < n) return false;
    r->cursor += n;
    r->remaining -= n;
    return true;
}

// Skips the pad byte after an odd chunk (when there is one left to skip).
void Wav_SkipPad(WavReader* r, uint32_t size) {
    // RIFF chunks start at even offsets: a chunk of 5 bytes takes up 6.
    if ((size & 1u) && r->remaining > 0) Wav_Skip(r, 1);
}

// Puts the first letter in the lowest byte, matching Wav_ReadU32: RIFF becomes 0x46464952.
constexpr uint32_t Tag(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

}  // namespace

// The buffer made points into the image, which must therefore stay in memory as long as the
// buffer. Any failure gives 0.
int32_t Wav_Parse(const void* image, int32_t length) {
    if (!image || length <= 0) return 0;
    WavReader r{static_cast<const uint8_t*>(image), static_cast<uint32_t>(length)};
    uint32_t tag = 0, riffSize = 0, form = 0;
    if (!Wav_ReadU32(&r, &tag) || tag != Tag('R', 'I', 'F', 'F')) return 0;
    // The stated RIFF size is read only to get past it; the real image length sets the limits.
    if (!Wav_ReadU32(&r, &riffSize) || !Wav_ReadU32(&r, &form) || form != Tag('W', 'A', 'V', 'E')) return 0;
    bool formatSeen = false;
    uint32_t channels = 0, rate = 0, bits = 0;
    while (r.remaining >= 4) {
        uint32_t id = 0, size = 0;
        if (!Wav_ReadU32(&r, &id) || !Wav_ReadU32(&r, &size)) return 0;
        if (id == Tag('f', 'm', 't', ' ')) {
            if (size < 16 || r.remaining < 2) return 0;
            uint32_t formatTag = 0, skipped = 0;
            // These fields take up 16 bytes; the final skip passes over any extension, such as 2
            // bytes for a size of 18.
            if (!Wav_ReadU16(&r, &formatTag) || !Wav_ReadU16(&r, &channels) || !Wav_ReadU32(&r, &rate) ||
                !Wav_ReadU32(&r, &skipped) || !Wav_ReadU16(&r, &skipped) || !Wav_ReadU16(&r, &bits) ||
                !Wav_Skip(&r, size - 16))
                return 0;
            // Format 1 is plain PCM; compressed and float data are refused.
            if (formatTag != 1) return 0;
            formatSeen = true;
            Wav_SkipPad(&r, size);
        } else if (id == Tag('d', 'a', 't', 'a')) {
            // Without the format the samples can't be interpreted, so it has to come first.
            if (!formatSeen) return 0;
            uint32_t bytes = size;
            if (bytes > r.remaining) {
                // A chunk longer than the image keeps the whole frames that are there.
                const uint32_t frame = channels * (bits / 8);
                // With 4 bytes a frame and 1003 left, 1000 are kept. The test for 0 avoids a
                // division by zero when the header gives no channels or fewer than 8 bits.
                bytes = frame ? r.remaining - r.remaining % frame : r.remaining;
            }
            // Both values become signed 32-bit numbers below and would turn negative above this
            // limit.
            if (bytes > 0x7FFFFFFFu || rate > 0x7FFFFFFFu) return 0;
            // The first data chunk ends the parse; whatever follows it is not looked at.
            return ZNOpenAL_BufferFromPCM(r.cursor, static_cast<int32_t>(bytes), static_cast<int32_t>(channels),
                                          static_cast<int32_t>(bits), static_cast<int32_t>(rate));
        } else {
            // Other chunks are stepped over, but one that claims more bytes than are left ends the
            // load.
            if (!Wav_Skip(&r, size)) return 0;
            Wav_SkipPad(&r, size);
        }
    }
    return 0;
}

int32_t ZNOpenAL_LoadWav(const void* image, int32_t length) { return Wav_Parse(image, length); }
