// Decodes a whole Ogg Vorbis sound in memory into one audio library buffer.
#include "engine/sound/OggDecode.h"

#include <tremor/ivorbisfile.h>

#include <cstdint>
#include <cstring>

#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/ZNOpenAL.h"

// Lets the Vorbis decoder read a compressed sound from memory and turns a whole sound into one
// 16-bit audio library buffer. The callbacks share one cursor, an SOggMemorySource, and keep its
// position within the image. DecompressOgg opens the stream through them, has the link check
// refuse layouts the buffer format cannot hold, sizes one block from the total frame count and
// fills it with repeated ov_read calls. Once opened, the decoder is cleared on every way out,
// while the sample block outlives a successful call because the buffer points at it.
size_t OggMem_Read(void* dest, size_t size, size_t count, void* source) {
    SOggMemorySource* s = static_cast<SOggMemorySource*>(source);
    if (!s || !dest || s->position >= s->size) return 0;
    // The check above leaves position below size, so this cannot wrap. With size 100 and position
    // 90, a request for 32 bytes copies 10.
    const uint64_t left = s->size - s->position;
    // size x count may not fit; anything past what is left is not read anyway.
    uint64_t want = 0;
    if (__builtin_mul_overflow(static_cast<uint64_t>(size), static_cast<uint64_t>(count), &want)) want = left;
    const uint64_t n = want < left ? want : left;
    if (n == 0) return 0;
    std::memcpy(dest, s->data + s->position, static_cast<size_t>(n));
    s->position += n;
    return static_cast<size_t>(n);
}

int OggMem_Seek(void* source, int64_t offset, int origin) {
    SOggMemorySource* s = static_cast<SOggMemorySource*>(source);
    if (!s) return -1;
    int64_t base;
    switch (origin) {
        case 0: base = 0; break;
        case 1: base = static_cast<int64_t>(s->position); break;
        case 2: base = static_cast<int64_t>(s->size); break;
        default: return -1;
    }
    int64_t target;
    // An overflowing sum saturates in the direction of the offset, so the range checks below still
    // pick the correct end.
    if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? INT64_MIN : INT64_MAX;
    if (target < 0) {
        s->position = 0;
        return -1;
    }
    // A target equal to size is accepted: the decoder learns the image's length by seeking to the
    // end and asking for the position.
    if (static_cast<uint64_t>(target) > s->size) {
        s->position = s->size;
        return -1;
    }
    s->position = static_cast<uint64_t>(target);
    return 0;
}

// ov_clear calls this, but the bytes belong to the sound and the source to the caller, so there is
// nothing to release.
int OggMem_Close(void* /*source*/) { return 0; }

long OggMem_Tell(void* source) {
    const SOggMemorySource* s = static_cast<const SOggMemorySource*>(source);
    return s ? static_cast<long>(s->position) : -1;
}

namespace {

int SeekAdapter(void* source, ogg_int64_t offset, int origin) {
    return OggMem_Seek(source, static_cast<int64_t>(offset), origin);
}

const ov_callbacks kMemoryCallbacks = {OggMem_Read, SeekAdapter, OggMem_Close, OggMem_Tell};

}  // namespace

// Only 1 or 2 channels and a positive rate, in every link of a chained image:
// the buffer size and format come from the first link.
bool OggDecode_LinksPlayable(OggVorbis_File* vf) {
    const long links = ov_streams(vf);
    if (links < 1) return false;
    for (long i = 0; i < links; ++i) {
        const vorbis_info* info = ov_info(vf, static_cast<int>(i));
        if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0) return false;
        if (i > 0 && info->channels != ov_info(vf, 0)->channels) return false;
    }
    return true;
}

int32_t DecompressOgg(CSoundAsset* sound) {
    if (!sound) return 0;
    const char* name = sound->name ? sound->name : "";
    DebugConsole_Output("Decoding ogg %s ...\n", name);

    SOggMemorySource source;
    source.data = sound->compressedData;
    // Missing data becomes a size of 0, so the first read returns nothing and the open fails
    // instead of touching a null pointer.
    source.size = sound->compressedData ? sound->compressedSize : 0;
    OggVorbis_File vf;
    const int opened = ov_open_callbacks(&source, &vf, nullptr, 0, kMemoryCallbacks);
    if (opened != 0) {
        DebugConsole_Output("Error %d opening ogg stream for %s\n", opened, name);
        return 0;
    }
    if (!OggDecode_LinksPlayable(&vf)) {
        ov_clear(&vf);
        DebugConsole_Output("Error %d opening ogg stream for %s\n", OV_EBADHEADER, name);
        return 0;
    }
    const vorbis_info* info = ov_info(&vf, 0);
    const int32_t channels = info->channels;
    const int32_t rate = static_cast<int32_t>(info->rate);
    const int32_t frameBytes = channels == 1 ? 2 : 4;
    const int32_t format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    // Counts frames over all links, not single samples: 88200 stereo frames at 44100 Hz need
    // 352800 bytes and last 2 seconds.
    const ogg_int64_t total = ov_pcm_total(&vf, -1);
    // The library holds sizes in 32 bits; an unknown total has no size at all.
    if (total < 0 || total > INT32_MAX / frameBytes) {
        ov_clear(&vf);
        DebugConsole_Output("Error %d opening ogg stream for %s\n", OV_EINVAL, name);
        return 0;
    }
    // Filled only once the stream has passed every check, so a refused one leaves the sound's old
    // values in place.
    sound->sampleRate = rate;
    sound->channels = channels;
    sound->totalFrames = total;
    sound->length = static_cast<float>(static_cast<double>(total) / rate);

    const int32_t size = static_cast<int32_t>(total) * frameBytes;
    char* data = static_cast<char*>(MM_ALLOC(static_cast<size_t>(size), false));
    if (!data) {
        ov_clear(&vf);
        DebugConsole_Output("ERROR: failed to allocate buffer of %d bytes for sound %s\n", size, name);
        return 0;
    }

    int32_t decoded = 0;
    while (decoded < size) {
        int bitstream = 0;
        // One call returns only a part of the stream, hence the loop; the remaining size keeps it
        // inside the block. Zero means the end and a negative value an error, and either way what
        // was decoded so far is kept.
        const long got = ov_read(&vf, data + decoded, size - decoded, &bitstream);
        if (got <= 0) {
            if (got < 0) DebugConsole_Output("ov_read error: %d\n", static_cast<int>(got));
            break;
        }
        decoded += static_cast<int32_t>(got);
    }
    if (decoded != size) DebugConsole_Output("Ogg unexpected decompressed size: %d (expected: %d)\n", decoded, size);
    ov_clear(&vf);

    int32_t buffer = 0;
    alGenBuffers(1, &buffer);
    // Only whole frames are handed over: 10 decoded bytes of stereo become 8.
    alBufferData(buffer, format, data, decoded - decoded % frameBytes, rate);
    if (Audio_CheckError("DecompressOgg: alBufferData") != AL_NONE || buffer == 0) {
        // The buffer never took the block (nothing decoded, or no context):
        // nobody else would free it.
        MM_FREE(data);
        if (buffer != 0) alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}
