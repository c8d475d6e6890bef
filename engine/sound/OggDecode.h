// Ogg Vorbis decoding over the integer decoder's file interface: a whole
// compressed sound in memory becomes one audio library buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/sound/SoundAsset.h"

struct OggVorbis_File;

// A compressed image read through the decoder's callbacks. The data is
// outside input: reads and seeks never leave [0, size].
struct SOggMemorySource {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;
};

// The decoder's memory callbacks; the datasource is an SOggMemorySource.
size_t OggMem_Read(void* dest, size_t size, size_t count, void* source);
// origin 0 from the start, 1 from the position, 2 from the end. A target
// past the end stops at the end, one below 0 at 0; both answer -1.
int OggMem_Seek(void* source, int64_t offset, int origin);
int OggMem_Close(void* source);
long OggMem_Tell(void* source);

// True when every link of an open stream has 1 or 2 channels (the same in
// every link) and a positive rate: what the library's 16-bit formats can take.
bool OggDecode_LinksPlayable(OggVorbis_File* vf);

// Decodes the whole sound (its compressedData / compressedSize; the name is
// for messages) into a new 16-bit library buffer that points at a
// MemoryManager block (the caller hands the block to the buffer with
// alBufferOwnsData). Returns the buffer id, or 0 with a message printed.
// Streams of other than 1 or 2 channels, a rate of 0, or a decoded size past
// 32 bits are refused at open. Fills the sound's sampleRate, channels,
// totalFrames and length (seconds).
int32_t DecompressOgg(CSoundAsset* sound);
