// Binary buffers: a block of raw bytes with a read/write position, written and
// read as typed little-endian values. Five kinds (fixed, grow, wrap, fast and
// vertex-buffer copies), thirteen data types, an alignment that every typed
// Write and Read rounds the position up to, and the range operations (files,
// Base64, digests, copies, fills, surfaces, zlib).
//
// A buffer has no lock: one thread uses it at a time. The table of script
// buffers and the buffer built-ins live in BufferTable.h.
//
// Sizes, offsets and counts are int32: every block (size + alignment, a
// Base64 text, an inflated stream) is refused once it would pass INT32_MAX;
// a refused growth behaves as a full buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/code/ScriptValue.h"

// ---------------------------------------------------------------------------
// Constants (also the values of the script constants)

// Kinds: the buffer's type field.
enum BufferKind : int32_t {
    kBufferFixed = 0,    // writes that do not fit are refused
    kBufferGrow = 1,     // the buffer is enlarged
    kBufferWrap = 2,     // positions continue from offset 0
    kBufferFast = 3,     // byte values only (Buffer_Fast); refused at the end
    kBufferVBuffer = 4,  // behaves as fixed
};
inline constexpr int32_t kBufferKindFirst = kBufferFixed;
inline constexpr int32_t kBufferKindLast = kBufferVBuffer;

// Data types: the type argument of Write, Read, Peek, Poke and Fill.
enum BufferDataType : int32_t {
    kBufferU8 = 1,
    kBufferS8 = 2,
    kBufferU16 = 3,
    kBufferS16 = 4,
    kBufferU32 = 5,
    kBufferS32 = 6,
    kBufferF16 = 7,
    kBufferF32 = 8,
    kBufferF64 = 9,
    kBufferBool = 10,
    kBufferString = 11,  // UTF-8 bytes and one 0 byte
    kBufferU64 = 12,
    kBufferText = 13,    // the bytes without a terminator
};
inline constexpr int32_t kBufferTypeFirst = kBufferU8;
inline constexpr int32_t kBufferTypeLast = kBufferText;

// Seek bases.
enum BufferSeekBase : int32_t {
    kBufferSeekStart = 0,
    kBufferSeekRelative = 1,
    kBufferSeekEnd = 2,
};

inline constexpr int32_t kBufferSurfaceCopy = 0;

// The largest alignment a buffer takes; requests above it get it.
inline constexpr int32_t kBufferMaxAlignment = 1024;

// Results of Write, WriteBytes, Read.
inline constexpr int32_t kBufferOk = 0;
inline constexpr int32_t kBufferBadType = -1;     // unknown type, or a text that cannot be had
inline constexpr int32_t kBufferFull = -2;        // the bytes do not fit (fast Read: outside)
inline constexpr int32_t kBufferNotBytes = -4;    // WriteBytes / fast buffers: only buffer_u8
// The number Read leaves in its out value when reading outside the buffer.
inline constexpr double kBufferReadOutside = -3.0;

// ---------------------------------------------------------------------------
// Free helpers

// Bytes of a fixed-size type: 1, 2, 4 or 8; 0 for buffer_string, buffer_text
// and unknown types.
int32_t Buffer_TypeSize(int32_t type);

// The alignment a request gives: the smallest power of two not below it, 1
// below 2, at most kBufferMaxAlignment.
int32_t Buffer_RoundAlignment(int32_t requested);

// True when a block of size + alignment bytes can be had (size >= 0 and the
// sum at most INT32_MAX). Creation built-ins test this before Buffer_Create.
bool Buffer_BlockFits(int64_t size, int32_t alignment);

// IEEE half precision: bits of a float to the bits of the nearest half (ties
// round up in magnitude, overflow to infinity), and the exact widening back.
uint16_t Half_FromFloat(uint32_t floatBits);
uint32_t Half_ToFloat(uint16_t halfBits);
// Leading zero bits of a 32-bit value (32 for 0).
int32_t Bits_CountLeadingZeros(uint32_t value);

// Copies a range between two plain memory ranges by CopyFromMemory's rules
// (without growth or a used size): the end position in the destination, or
// -1 (null or empty source, destination offset at or past its length when it
// does not wrap, empty destination).
int32_t Buffer_CopyBytes(uint8_t* destination, int32_t destinationLength, const uint8_t* source,
                         int32_t sourceLength, int32_t sourceOffset, int32_t size, int32_t destinationOffset,
                         bool destinationWraps, bool sourceWraps);

// ---------------------------------------------------------------------------
// Surfaces: the buffer module sits below graphics, so the runner installs how
// a surface's pixels are read and written.

struct BufferSurfaceAccess {
    // False when the surface does not exist; else its size in pixels.
    bool (*size)(int32_t surface, int32_t* width, int32_t* height);
    // A new memory-manager block of width x height x 4 bytes (rows packed),
    // or null when the pixels cannot be had.
    uint8_t* (*readPixels)(int32_t surface, int32_t width, int32_t height);
    // Uploads width x height x 4 bytes (rows packed) at 0, 0.
    void (*writePixels)(int32_t surface, const void* pixels, int32_t width, int32_t height);
};
// Installs the access (copied; null: no surface exists).
void Buffer_SetSurfaceAccess(const BufferSurfaceAccess* access);
const BufferSurfaceAccess& Buffer_SurfaceAccessInstalled();

// ---------------------------------------------------------------------------
// Held blocks: the audio engine sits below buffers, so the runner installs
// how the sounds over a buffer's bytes follow a move of its block.

class IBuffer;
// Called with the new block (already holding the kept bytes) while the old
// one is still valid.
using BufferMovedHook = void (*)(IBuffer* buffer, const uint8_t* newData, int32_t newSize);
// Installs the hook (null: none); returns the old one.
BufferMovedHook Buffer_SetMovedHook(BufferMovedHook hook);

// ---------------------------------------------------------------------------
// The buffer

class IBuffer {
public:
    uint8_t* rawBlock;      // the block as allocated; freed by the destructor when ownsData
    int32_t allocatedSize;  // size + alignment
    uint8_t* data;          // first byte: rawBlock rounded up to the alignment, or the caller's bytes
    int32_t size;           // capacity in bytes
    int32_t alignment;      // a power of two, 1 to kBufferMaxAlignment
    int32_t type;           // BufferKind
    int32_t position;       // read/write position (buffer_tell)
    int32_t usedSize;       // high-water mark of writes, never above size (a wrap past the end: size)
    int32_t wrapOffset;     // wrap buffers: the phase of the alignment grid; 0 otherwise
    ScriptValue scratch;    // ReadString / WriteString and the file layer's byte reads
    bool ownsData;
    // Pending asynchronous loads into the buffer plus buffer sounds made from
    // its bytes; deletion is refused while above 0.
    int32_t useCount;
    // Buffer sounds holding a pointer into the bytes (part of useCount too):
    // while above 0 every move of the block (Resize, a growing write) tells
    // the moved hook before the old block is freed.
    int32_t soundHolds;

    // A zeroed block of size bytes (an empty buffer when the block cannot be
    // had: size 0, data null).
    IBuffer(int32_t size, int32_t type, int32_t alignment);
    // Over existing bytes (data = bytes, no rounding); owns: they are a
    // memory-manager block the destructor frees. The used size starts at 0.
    IBuffer(void* bytes, int32_t size, int32_t type, int32_t alignment, bool owns);
    // No block, size 0, alignment 1, a grow buffer.
    IBuffer();
    virtual ~IBuffer();

    // Buffer objects come from the memory manager like every engine block;
    // null when it has none left.
    static void* operator new(size_t size) noexcept;
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void* block);

    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;

    // Writes one value at the aligned position and advances: kBufferOk,
    // kBufferBadType, or kBufferFull (nothing written).
    virtual int32_t Write(int32_t type, const ScriptValue& value);
    // n raw bytes at the position, no alignment; type must be buffer_u8.
    virtual int32_t WriteBytes(int32_t type, const void* bytes, int32_t n);
    // Reads one value at the aligned position: kBufferOk, or -1 (out = -3
    // when outside the buffer, 0 for an unknown type).
    virtual int32_t Read(int32_t type, ScriptValue& out);
    // The new position.
    virtual int32_t Seek(int32_t base, int32_t offset);
    // Reads at an offset without alignment; the position is unchanged. A
    // negative or out-of-range offset leaves out untouched.
    virtual void Peek(int32_t offset, int32_t type, ScriptValue& out);
    // Writes at an offset without alignment; nothing partial is written.
    virtual void Poke(int32_t offset, int32_t type, const ScriptValue& value);
    // The used range [offset, offset + size) as the whole file in the save area.
    virtual bool Save(const char* name, int32_t offset, int32_t size);
    // A file from the save area, else the bundle, through LoadFromMemory;
    // true when the file was found.
    virtual bool Load(const char* name, int32_t sourceOffset, int32_t size, int32_t destinationOffset);
    // out becomes the Base64 text of the used range.
    virtual void Base64Encode(ScriptValue& out, int32_t offset, int32_t size);
    // True when anything was decoded (and written through LoadFromMemory).
    virtual bool Base64Decode(const char* text, int32_t destinationOffset, int32_t size);
    // Lower-case hex digests of a range of the whole size (wrap buffers wrap).
    virtual void MD5(ScriptValue& out, int32_t offset, int32_t size);
    virtual void SHA1(ScriptValue& out, int32_t offset, int32_t size);
    // A new block of newSize bytes keeping the common part: false (nothing
    // changed) for a negative size or a block that cannot be had.
    virtual bool Resize(int32_t newSize);
    // This buffer's range into the destination by CopyFromMemory.
    virtual void Copy(int32_t sourceOffset, int32_t size, IBuffer* destination, int32_t destinationOffset);
    // Repeats the value over a range (buffer_fill: stride -1, zero gaps).
    virtual void Fill(int32_t offset, int32_t size, int32_t type, const ScriptValue& value, int32_t stride,
                      bool zeroGaps);
    // The surface's pixels into the buffer, rows rowGap bytes apart after
    // each w x 4; nothing unless it all fits.
    virtual void GetSurface(int32_t surface, int32_t offset, int32_t rowGap);
    // The buffer's packed pixels at offset into the surface.
    virtual void SetSurface(int32_t surface, int32_t offset);
    // A new memory-manager block holding the zlib stream of the used range,
    // or null.
    virtual uint8_t* Compress(int32_t offset, int32_t size, int32_t& outLength);
    // A new memory-manager block holding the inflated used part, or null
    // (the failures print on the debug console).
    virtual uint8_t* Decompress(int32_t& outLength);

    // Copies source bytes into the buffer (see Buffer_CopyBytes): the
    // destination position after the last byte, or -1.
    static int32_t CopyFromMemory(IBuffer* buffer, const void* source, int32_t sourceLength, int32_t sourceOffset,
                                  int32_t size, int32_t destinationOffset, bool mayGrow, bool destinationWraps,
                                  bool sourceWraps);
    // CopyFromMemory with growth for grow and empty buffers, wrapping for
    // wrap buffers; true for any non-null source.
    bool LoadFromMemory(const void* source, int32_t length, int32_t sourceOffset, int32_t size,
                        int32_t destinationOffset);
    // A new memory-manager block holding a range of the used part: false
    // (out null, length 0) when the range is empty.
    bool ExtractBytes(uint8_t*& out, int32_t& outLength, int32_t offset, int32_t size, bool wrap);
    // The file layer's fread / fwrite: bytes moved from or to the position.
    int32_t ReadBlock(void* destination, int64_t itemSize, int64_t count);
    int32_t WriteBlock(const void* source, int64_t itemSize, int64_t count);
    // The text as buffer_string (a null text as the one byte 4): Write's result.
    int32_t WriteString(const char* text);
    // The next buffer_string as a new memory-manager copy, or null.
    char* ReadString();

protected:
    // The alignment step of Write and Read; with alignment 1 only a wrap
    // buffer past its end has anything to do.
    void AlignPosition() {
        if (alignment > 1 || (type == kBufferWrap && position >= size)) AlignPositionSlow();
    }
    void AlignPositionSlow();
    // Write and Read past their common case (a number, or a fixed-size read,
    // in a byte-aligned buffer that does not wrap, with room for it).
    // Marked cold so that a caller's loop keeps its values in registers
    // around the call.
    [[gnu::cold]] int32_t WriteGeneral(int32_t type, const ScriptValue& value);
    [[gnu::cold]] int32_t ReadGeneral(int32_t type, ScriptValue& out);
    // Raises the used size to end, never above size.
    void RaiseUsed(int64_t end) {
        if (end > usedSize) usedSize = static_cast<int32_t>(end < size ? end : size);
    }
};

// The fixed, grow, wrap and vertex-buffer kinds: every base operation.
class Buffer_Standard : public IBuffer {
public:
    using IBuffer::IBuffer;
};

// Byte values only: no alignment, growth or wrapping; Write, Read, Peek and
// Poke take buffer_u8 alone.
class Buffer_Fast : public IBuffer {
public:
    using IBuffer::IBuffer;

    int32_t Write(int32_t type, const ScriptValue& value) override;
    int32_t Read(int32_t type, ScriptValue& out) override;
    void Peek(int32_t offset, int32_t type, ScriptValue& out) override;
    void Poke(int32_t offset, int32_t type, const ScriptValue& value) override;
};

// The typed write and read of the common case, inline.
#include "engine/buffer/BufferFixed.h"
