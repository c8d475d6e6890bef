// The binary buffers: typed reads and writes at the aligned position, the five
// kinds' growth and wrap rules, and the range operations.
#include "engine/buffer/Buffer.h"

#include "engine/buffer/BufferEncode.h"

#include <bit>
#include <climits>
#include <cstring>
#include <utility>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/ValueConvert.h"
#include "engine/platform/MemoryManager.h"

// Script values are encoded to bytes here, placed in one memory block and decoded again.
// WriteGeneral and ReadGeneral first align the position, then check the room, convert the value
// and move on. Wrapping buffers also keep wrapOffset, the shift of the alignment grid after
// passing the end, so alignment follows the unrolled stream of bytes rather than the offset in the
// block. Raw memory copies meet in CopyRange, which fixes the offsets by the wrap or clamp rules
// and hands pieces that cross an end to CopyWrapping. Resize replaces the block, so a data pointer
// taken before a growing call must not be used after it.
static_assert(std::endian::native == std::endian::little, "buffer values are stored in host order");

// ---------------------------------------------------------------------------
// Free helpers

int32_t Buffer_TypeSize(int32_t type) {
    // Strings, texts and unknown types give 0, which ReadGeneral and Peek take to mean that there
    // is no fixed-size value to decode.
    switch (type) {
        case kBufferU8:
        case kBufferS8:
        case kBufferBool:
            return 1;
        case kBufferU16:
        case kBufferS16:
        case kBufferF16:
            return 2;
        case kBufferU32:
        case kBufferS32:
        case kBufferF32:
            return 4;
        case kBufferF64:
        case kBufferU64:
            return 8;
        default:
            return 0;
    }
}

// Doubles from 1 until the request or the maximum is reached, so zero and negative requests give 1
// and a request of 3 gives 4. The result must be a power of two because AlignUp and
// AlignPositionSlow use alignment - 1 as a bit mask.
int32_t Buffer_RoundAlignment(int32_t requested) {
    int32_t alignment = 1;
    while (alignment < requested && alignment < kBufferMaxAlignment) alignment <<= 1;
    return alignment;
}

// A block holds size plus alignment bytes and its length is kept in 32 bits. The sum is taken in
// 64 bits so that it cannot overflow: with alignment 16 the largest size accepted is 2147483631.
bool Buffer_BlockFits(int64_t size, int32_t alignment) {
    return size >= 0 && alignment >= 1 && size + alignment <= INT32_MAX;
}

// __builtin_clz is undefined for 0, so that case is answered separately.
int32_t Bits_CountLeadingZeros(uint32_t value) { return value == 0 ? 32 : __builtin_clz(value); }

// Works on the bits of a float. The exponent bias falls from 127 to 15, hence the 112 taken off
// below: 1.0f is 0x3F800000 with exponent 127, which becomes 15 and gives 0x3C00.
uint16_t Half_FromFloat(uint32_t f) {
    const uint32_t sign = (f >> 16) & 0x8000u;
    uint32_t exponent = (f >> 23) & 0xFFu;
    uint32_t mantissa = f & 0x7FFFFFu;
    // A quiet NaN keeps its sign but loses its payload; this must come before the next test, which
    // would turn it into infinity.
    if (exponent == 0xFFu && mantissa != 0 && (mantissa & 0x400000u) != 0) return static_cast<uint16_t>(sign | 0x7E00u);
    // Exponent 144 means 2^17 and up. Values from 2^16 are caught after rounding, since rounding
    // may lift a smaller value there.
    if (exponent >= 144) return static_cast<uint16_t>(sign | 0x7C00u);
    // Round on bit 12; a carry out of the mantissa raises the exponent, also
    // for results that end up denormal (else the carry would be lost).
    mantissa += 0x1000u;
    // After a carry the mantissa is zero by definition. 65520 has exponent 142 and mantissa
    // 0x7FF000; adding 0x1000 carries, the exponent becomes 143 and the result is infinity.
    if (mantissa & 0x800000u) {
        mantissa = 0;
        ++exponent;
    }
    // Exponent 113 stands for 2^-14, the smallest normal half; anything lower is built as a
    // denormal further down.
    if (exponent >= 113) {
        // Magnitudes from 2^16 on have no half exponent: infinity, not a NaN
        // pattern or a carry into the sign bit.
        if (exponent - 112 >= 31) return static_cast<uint16_t>(sign | 0x7C00u);
        return static_cast<uint16_t>(sign | ((exponent - 112) << 10) | (mantissa >> 13));
    }
    // A denormal has no implied leading one, so that bit is put back and shifted into place. For
    // 2^-24 the exponent is 103 and the shift 10: 0x801000 >> 10 >> 13 is 1, the smallest half.
    const uint32_t shift = 113 - exponent;
    // The result is zero at such shifts anyway; the test also keeps the shift below 32, past which
    // it would be undefined. A zero input arrives here with shift 113.
    if (shift >= 24) return static_cast<uint16_t>(sign);
    return static_cast<uint16_t>(sign | (((mantissa | 0x800000u) >> shift) >> 13));
}

// The reverse of Half_FromFloat. Every half has an exact float, so no rounding is needed.
uint32_t Half_ToFloat(uint16_t h) {
    const uint32_t sign = static_cast<uint32_t>(h & 0x8000u) << 16;
    const uint32_t exponent = (h >> 10) & 0x1Fu;
    uint32_t mantissa = h & 0x3FFu;
    if (exponent == 0) {
        if (mantissa == 0) return sign;
        // A float can hold a half denormal as a normal number, so the top set bit becomes the
        // implied one. For h = 1 the shift is 10, the mantissa is left as 0 and the exponent is
        // 113 - 10 = 103, which is 2^-24.
        const int32_t shift = Bits_CountLeadingZeros(mantissa) - 21;  // brings the top bit to bit 10
        mantissa = (mantissa << shift) & 0x3FFu;
        return sign | (static_cast<uint32_t>(113 - shift) << 23) | (mantissa << 13);
    }
    // Infinity has mantissa 0 and stays infinity; a NaN keeps its mantissa bits.
    if (exponent == 31) return sign | 0x7F800000u | (mantissa << 13);
    return sign | ((exponent + 112) << 23) | (mantissa << 13);
}

namespace {

inline int64_t Clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// v brought into [0, m) (m > 0), negative values counting back from m.
inline int64_t Modulo(int64_t v, int64_t m) {
    // The remainder takes the sign of v: -3 % 10 is -3, and adding 10 gives 7.
    const int64_t r = v % m;
    return r < 0 ? r + m : r;
}

// The bytes of a fixed-size value as Write (or, with integersAsInt32, Fill)
// encodes it; its length, 0 for buffer_string, buffer_text and unknown types.
// Numbers, what scripts nearly always pass, converted inline by the same
// rules as the argument getters.
inline int32_t EncodeFixed(int32_t type, const ScriptValue& value, uint8_t* out, bool integersAsInt32) {
    // A real going into a u64 with integersAsInt32 must skip this shortcut, because it has to pass
    // through the int32 getter below.
    if (value.kind == kKindReal && (!integersAsInt32 || type != kBufferU64)) return buffer_fixed::EncodeReal(type, value.real, out);
    const ScriptValue* v = &value;
    switch (type) {
        case kBufferU8:
        case kBufferS8: {
            // Signed and unsigned bytes share one path as just the low eight bits are kept: 300 is
            // stored as 44 and -1 as 255. The sign matters again on reading.
            out[0] = static_cast<uint8_t>(Arg_GetInt32(v, 0));
            return 1;
        }
        case kBufferBool:
            out[0] = Arg_GetBool(v, 0) ? 1 : 0;
            return 1;
        case kBufferU16:
        case kBufferS16: {
            // The getter differs for u16 and s16, but both results are cut to their low 16 bits,
            // so 70000 is stored as 4464.
            const uint16_t x = static_cast<uint16_t>(
                type == kBufferU16 && !integersAsInt32 ? Arg_GetUInt32(v, 0) : static_cast<uint32_t>(Arg_GetInt32(v, 0)));
            std::memcpy(out, &x, 2);
            return 2;
        }
        case kBufferU32:
        case kBufferS32: {
            const uint32_t x = type == kBufferU32 && !integersAsInt32 ? Arg_GetUInt32(v, 0)
                                                                       : static_cast<uint32_t>(Arg_GetInt32(v, 0));
            std::memcpy(out, &x, 4);
            return 4;
        }
        case kBufferF16: {
            // The value is narrowed to float before it is narrowed to half, so it is rounded in
            // two steps.
            const float f = static_cast<float>(Arg_GetReal(v, 0));
            const uint16_t x = Half_FromFloat(std::bit_cast<uint32_t>(f));
            std::memcpy(out, &x, 2);
            return 2;
        }
        case kBufferF32: {
            const float f = Arg_GetFloat(v, 0);
            std::memcpy(out, &f, 4);
            return 4;
        }
        case kBufferF64: {
            const double d = Arg_GetReal(v, 0);
            std::memcpy(out, &d, 8);
            return 8;
        }
        case kBufferU64: {
            // With integersAsInt32 the int32 is sign-extended, so -1 fills all eight bytes with
            // 0xFF.
            const int64_t x = integersAsInt32 ? static_cast<int64_t>(Arg_GetInt32(v, 0)) : ScriptValue_ToInt64(value);
            std::memcpy(out, &x, 8);
            return 8;
        }
        default:
            return 0;
    }
}

// Typed values are 1, 2, 4 or 8 bytes: fixed-size copies the compiler
// turns into single moves; texts take the general copy.
inline void CopySmall(uint8_t* to, const uint8_t* from, int64_t n) {
    switch (n) {
        case 1: *to = *from; return;
        case 2: std::memcpy(to, from, 2); return;
        case 4: std::memcpy(to, from, 4); return;
        case 8: std::memcpy(to, from, 8); return;
        default: std::memcpy(to, from, static_cast<size_t>(n)); return;
    }
}

// out becomes the n bytes as a string: a read's result, so the record and
// its text in one block (one allocation a read).
void SetStringFromBytes(ScriptValue& out, const uint8_t* bytes, int64_t n) {
    // Below INT32_MAX the length and its terminator still fit 32 bits. A longer text gets its own
    // allocation and a record filled by hand.
    if (n < INT32_MAX) {
        out.AdoptString(SharedString::CreateCopy(reinterpret_cast<const char*>(bytes), static_cast<int32_t>(n)));
        return;
    }
    SharedString prepared{};
    prepared.text = static_cast<char*>(MM_ALLOC(static_cast<size_t>(n) + 1, false));
    // If the allocation fails, the record stays zeroed, with null text and length 0, and is still
    // handed on.
    if (prepared.text) {
        std::memcpy(prepared.text, bytes, static_cast<size_t>(n));
        prepared.text[n] = '\0';
        prepared.length = SharedString_LengthField(static_cast<size_t>(n));
    }
    out.SetStringRecord(&prepared);
}

// The wrapping copy shared by CopyFromMemory and Buffer_CopyBytes: pieces
// bounded by the bytes left, the destination's end and the source's end.
// Raises *used (when given) to the end of every piece. The final destination
// offset (continuing at 0 only in a destination that wraps; the others never
// get more bytes than fit).
int32_t CopyWrapping(uint8_t* destination, int64_t destinationLength, const uint8_t* source, int64_t sourceLength,
                     int64_t sourceOffset, int64_t n, int64_t d, int32_t* used, bool destinationWraps = true) {
    // Needs d below destinationLength and sourceOffset below sourceLength on entry; otherwise a
    // piece would be empty and the loop would not end. With a wrapping destination of 8 bytes, d =
    // 6 and n = 5, the pieces are 2 and 3 bytes and the result is 3.
    while (n > 0) {
        int64_t piece = n;
        if (piece > destinationLength - d) piece = destinationLength - d;
        if (piece > sourceLength - sourceOffset) piece = sourceLength - sourceOffset;
        // Source and destination may lie in the same block, so each piece is moved with memmove.
        std::memmove(destination + d, source + sourceOffset, static_cast<size_t>(piece));
        n -= piece;
        d += piece;
        sourceOffset += piece;
        // Must run before d returns to 0, so that a write passing the end marks the buffer as used
        // up to its full length.
        if (used && d > *used) *used = static_cast<int32_t>(d);
        if (sourceOffset >= sourceLength) sourceOffset = 0;
        if (d >= destinationLength && destinationWraps) d = 0;
    }
    return static_cast<int32_t>(d);
}

// Steps 1 to 7 of the copy rules after any growth: the end position or -1.
int32_t CopyRange(uint8_t* destination, int32_t destinationLength, const uint8_t* source, int32_t sourceLength,
                  int64_t sourceOffset, int64_t n, int32_t destinationOffset, bool destinationWraps,
                  bool sourceWraps, int32_t* used) {
    bool wrapping = false;
    // Callers have made sure that sourceLength is at least 1, as Modulo divides by it. With
    // sourceLength 4, offset 3 and n 6 the bytes read are 3, 0, 1, 2, 3, 0.
    if (sourceWraps) {
        sourceOffset = Modulo(sourceOffset, sourceLength);
        wrapping = sourceOffset + n > sourceLength;
    } else {
        // An offset past the end lands on the last byte instead of failing: with 10 source bytes,
        // offset 50 becomes 9 and n is cut to 1.
        sourceOffset = Clamp64(sourceOffset, 0, sourceLength - 1);
        if (n > sourceLength - sourceOffset) n = sourceLength - sourceOffset;
    }
    // A buffer whose allocation failed has null data and size 0; stopping here also keeps Modulo
    // from dividing by zero.
    if (destinationLength < 1 || !destination) return -1;
    int64_t d;
    // A negative offset counts as 0, but one at or past the end is refused with -1, unlike the
    // source offset, which is clamped.
    if (!destinationWraps) {
        d = destinationOffset < 0 ? 0 : destinationOffset;
        if (d >= destinationLength) return -1;
        if (n > destinationLength - d) n = destinationLength - d;
    } else {
        d = Modulo(destinationOffset, destinationLength);
        if (d + n > destinationLength) wrapping = true;
    }
    // A copy of no bytes still succeeds and reports where it would have started.
    if (n <= 0) return static_cast<int32_t>(d);
    // A copy ending exactly at the end is not treated as wrapping, so even in a wrapping
    // destination the returned position can equal destinationLength instead of 0.
    if (!wrapping) {
        std::memmove(destination + d, source + sourceOffset, static_cast<size_t>(n));
        if (used && d + n > *used) *used = static_cast<int32_t>(d + n);
        return static_cast<int32_t>(d + n);
    }
    return CopyWrapping(destination, destinationLength, source, sourceLength, sourceOffset, n, d, used,
                        destinationWraps);
}

}  // namespace

namespace {

// The result borrows its bytes: from the text the getter returned, or from out.fixed for the other
// types. The value and out must therefore stay alive until the bytes are copied. A buffer_string
// counts its terminator and a buffer_text does not, so "ab" takes 3 bytes or 2.
[[gnu::always_inline]] inline bool EncodeValue(int32_t type, const ScriptValue& value, BufferEncodedValue& out,
                                               bool integersAsInt32) {
    if (type == kBufferString || type == kBufferText) {
        const char* text = Arg_GetString(&value, 0);
        if (!text) return false;
        out.bytes = reinterpret_cast<const uint8_t*>(text);
        out.length = static_cast<int64_t>(std::strlen(text)) + (type == kBufferString ? 1 : 0);
        return true;
    }
    const int32_t n = EncodeFixed(type, value, out.fixed, integersAsInt32);
    if (n == 0) return false;
    out.bytes = out.fixed;
    out.length = n;
    return true;
}

}  // namespace

bool Buffer_EncodeValue(int32_t type, const ScriptValue& value, BufferEncodedValue& out, bool integersAsInt32) {
    return EncodeValue(type, value, out, integersAsInt32);
}

int32_t Buffer_CopyBytes(uint8_t* destination, int32_t destinationLength, const uint8_t* source, int32_t sourceLength,
                         int32_t sourceOffset, int32_t size, int32_t destinationOffset, bool destinationWraps,
                         bool sourceWraps) {
    if (!destination || !source || sourceLength < 1) return -1;
    // A negative size asks for the whole source.
    const int64_t n = size < 0 ? sourceLength : size;
    return CopyRange(destination, destinationLength, source, sourceLength, sourceOffset, n, destinationOffset,
                     destinationWraps, sourceWraps, nullptr);
}

// ---------------------------------------------------------------------------
// Construction

namespace {

// Moves forward by at most alignment - 1 bytes, which is why blocks are allocated with alignment
// bytes to spare. For a block at 0x1005 and alignment 8 the mask is 7 and the result is 0x1008, 3
// bytes in.
uint8_t* AlignUp(uint8_t* block, int32_t alignment) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(block);
    const uintptr_t mask = static_cast<uintptr_t>(alignment) - 1;
    return block + (((a + mask) & ~mask) - a);
}

}  // namespace

// When the size does not fit or the allocation fails, the object is still valid but empty, with
// null data and size 0. A negative size counts as 0.
IBuffer::IBuffer(int32_t size_, int32_t type_, int32_t alignment_)
    : rawBlock(nullptr),
      allocatedSize(0),
      data(nullptr),
      size(0),
      alignment(Buffer_RoundAlignment(alignment_)),
      type(type_),
      position(0),
      usedSize(0),
      wrapOffset(0),
      ownsData(true),
      useCount(0),
      soundHolds(0) {
    // Comes before the early returns because the destructor frees scratch whichever way the
    // constructor ends.
    scratch.InitUnset();
    if (size_ < 0) size_ = 0;
    if (!Buffer_BlockFits(size_, alignment)) return;
    rawBlock = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(size_) + static_cast<size_t>(alignment), true));
    if (!rawBlock) return;
    allocatedSize = size_ + alignment;
    data = AlignUp(rawBlock, alignment);
    size = size_;
}

// Takes over the caller's bytes where they lie: data is not moved to an aligned address, and
// alignment then governs positions alone. With owns set, the destructor releases the block with
// MM_FREE, so it must come from the matching allocator. usedSize starts at 0 although the bytes
// may already hold something.
IBuffer::IBuffer(void* bytes, int32_t size_, int32_t type_, int32_t alignment_, bool owns)
    : rawBlock(static_cast<uint8_t*>(bytes)),
      allocatedSize(0),
      data(static_cast<uint8_t*>(bytes)),
      size(bytes && size_ > 0 ? size_ : 0),
      alignment(Buffer_RoundAlignment(alignment_)),
      type(type_),
      position(0),
      usedSize(0),
      wrapOffset(0),
      ownsData(owns),
      useCount(0),
      soundHolds(0) {
    scratch.InitUnset();
    // A nominal figure that follows the usual size plus alignment rule; the block taken over need
    // not have that padding.
    allocatedSize = Buffer_BlockFits(size, alignment) ? size + alignment : INT32_MAX;
}

// An empty growing buffer without a block; the first write that needs room allocates one through
// Resize.
IBuffer::IBuffer()
    : rawBlock(nullptr),
      allocatedSize(0),
      data(nullptr),
      size(0),
      alignment(1),
      type(kBufferGrow),
      position(0),
      usedSize(0),
      wrapOffset(0),
      ownsData(true),
      useCount(0),
      soundHolds(0) {
    scratch.InitUnset();
}

IBuffer::~IBuffer() {
    // Bytes that were lent rather than given stay with their owner.
    if (ownsData && rawBlock) MM_FREE(rawBlock);
    scratch.Free();
    rawBlock = nullptr;
    data = nullptr;
    size = 0;
    usedSize = 0;
}

// ---------------------------------------------------------------------------
// Positions

void IBuffer::AlignPositionSlow() {
    // Rounds up on the grid shifted by wrapOffset. With alignment 4, size 10, position 9 and
    // wrapOffset 0, p becomes 12; one turn is taken off, leaving position 2 and wrapOffset 10 % 4
    // = 2. Together they make 4, still on the grid.
    const int64_t mask = alignment - 1;
    int64_t p = ((static_cast<int64_t>(position) + wrapOffset + mask) & ~mask) - wrapOffset;
    if (type == kBufferWrap && size > 0 && p >= size) {
        const int64_t turns = p / size;
        // Reducing turns by the alignment first keeps the product small without changing the
        // remainder.
        wrapOffset = static_cast<int32_t>((wrapOffset + (turns % alignment) * size) % alignment);
        p -= turns * size;
    }
    position = static_cast<int32_t>(p > INT32_MAX ? INT32_MAX : p);
}

int32_t IBuffer::Seek(int32_t base, int32_t offset) {
    switch (base) {
        case kBufferSeekStart:
            // An absolute seek starts a new grid, so the phase left by earlier wraps is dropped.
            wrapOffset = 0;
            position = offset < 0 ? 0 : offset;
            break;
        case kBufferSeekRelative: {
            int64_t p = static_cast<int64_t>(position) + offset;
            if (type == kBufferWrap && size > 0) {
                if (p < 0) {
                    // Each step back over the start moves the grid phase back by size.
                    const int64_t turns = (-p + size - 1) / size;
                    // Adding back has the same effect modulo alignment as subtracting size,
                    // without a negative remainder: with size 10 and alignment 4 it is 2. Going
                    // from position 1 by -3 takes one turn and ends at 8 with the phase raised by
                    // 2.
                    const int64_t back = (alignment - size % alignment) % alignment;
                    wrapOffset = static_cast<int32_t>((wrapOffset + (turns % alignment) * back) % alignment);
                    p += turns * size;
                }
                if (p >= size) {
                    const int64_t turns = p / size;
                    wrapOffset = static_cast<int32_t>((wrapOffset + (turns % alignment) * size) % alignment);
                    p -= turns * size;
                }
                position = static_cast<int32_t>(p);
            } else {
                // Without wrapping the position stops at 0 but may go past size; later reads and
                // writes check it.
                position = static_cast<int32_t>(Clamp64(p, 0, INT32_MAX));
            }
            break;
        }
        case kBufferSeekEnd: {
            wrapOffset = 0;
            const int32_t back = offset < 0 ? 0 : offset;
            // The offset counts back from the end: with size 10, 3 gives 7, 15 gives 0 and a
            // negative offset gives 10.
            position = size - (back < size ? back : size);
            break;
        }
        default:
            break;
    }
    return position;
}

// ---------------------------------------------------------------------------
// Typed writes and reads

int32_t IBuffer::WriteGeneral(int32_t t, const ScriptValue& value) {
    AlignPosition();
    // Tested after aligning, as that can push the position past the end. It also turns away an
    // empty wrapping buffer, so the divisions by size below never see 0. The aligned position is
    // kept even when the write fails.
    if (position >= size && type != kBufferGrow) return kBufferFull;
    if (t < kBufferTypeFirst || t > kBufferTypeLast) return kBufferBadType;
    BufferEncodedValue encoded;
    if (!EncodeValue(t, value, encoded, false)) return kBufferBadType;
    const int64_t length = encoded.length;
    const int64_t end = static_cast<int64_t>(position) + length;
    if (end > size) {
        if (type == kBufferGrow) {
            // Doubling from 0 never reaches anything: an empty buffer grows
            // to the size needed. Doubling stops at the largest block there is.
            const int64_t largest = INT32_MAX - alignment;
            if (end > largest) return kBufferFull;
            // Doubling happens in 64 bits to avoid overflow: from size 16, an end of 50 leads to
            // 32 and then 64.
            int64_t newSize = size;
            if (newSize == 0) newSize = end;
            while (newSize < end) newSize *= 2;
            if (newSize > largest) newSize = largest;
            if (!Resize(static_cast<int32_t>(newSize))) return kBufferFull;
        } else if (type != kBufferWrap) {
            return kBufferFull;
        }
    }
    // Ending exactly at size counts as wrapping too, so that the position returns to 0 and the
    // phase moves on. With size 10, position 8 and 25 bytes, there are 33 / 10 = 3 turns and the
    // position lands on 3; the earlier bytes have been overwritten.
    if (type == kBufferWrap && end >= size) {
        const int32_t landed = CopyWrapping(data, size, encoded.bytes, length, 0, length, position, &usedSize);
        const int64_t turns = (position + length) / size;
        wrapOffset = static_cast<int32_t>((wrapOffset + (turns % alignment) * size) % alignment);
        position = landed;
        return kBufferOk;
    }
    CopySmall(data + position, encoded.bytes, length);
    position = static_cast<int32_t>(end);
    RaiseUsed(position);
    return kBufferOk;
}

int32_t IBuffer::ReadGeneral(int32_t t, ScriptValue& out) {
    // Gives out a defined value before anything can fail; an unknown type leaves it at 0.
    out.SetReal(0.0);
    AlignPosition();
    if (position >= size) {
        out.SetReal(kBufferReadOutside);
        return -1;
    }
    if (t == kBufferString || t == kBufferText) {
        const uint8_t* start = data + position;
        // The search stops at the end of the block, also in a wrapping buffer, so a text without a
        // zero byte runs up to size. Strings and texts are read alike.
        const void* zero = std::memchr(start, 0, static_cast<size_t>(size - position));
        const int64_t length = zero ? static_cast<const uint8_t*>(zero) - start : size - position;
        SetStringFromBytes(out, start, length);
        position = static_cast<int32_t>(Clamp64(position + length + 1, 0, INT32_MAX));
        return kBufferOk;
    }
    const int32_t n = Buffer_TypeSize(t);
    if (n == 0) return -1;
    // The value is gathered byte by byte because it may lie across the end, and turns is worked
    // out before the loop changes position. With size 10, position 8 and 4 bytes, it reads 8, 9,
    // 0, 1 and leaves position 2.
    if (static_cast<int64_t>(position) + n >= size && type == kBufferWrap) {
        uint8_t bytes[8];
        const int64_t turns = (static_cast<int64_t>(position) + n) / size;
        for (int32_t i = 0; i < n; ++i) {
            bytes[i] = data[position++];
            if (position == size) position = 0;
        }
        wrapOffset = static_cast<int32_t>((wrapOffset + (turns % alignment) * size) % alignment);
        buffer_fixed::DecodeFixed(t, bytes, out);
        return kBufferOk;
    }
    if (static_cast<int64_t>(position) + n > size) {
        out.SetReal(kBufferReadOutside);
        return -1;
    }
    buffer_fixed::DecodeFixed(t, data + position, out);
    position += n;
    return kBufferOk;
}

// Uses the offset as given, without aligning it, and leaves the position alone. An offset that is
// out of range leaves out as the caller set it.
void IBuffer::Peek(int32_t offset, int32_t t, ScriptValue& out) {
    if (offset < 0) return;
    const int32_t n = Buffer_TypeSize(t);
    if (type == kBufferWrap) {
        if (size <= 0) return;
        offset %= size;
    } else if (static_cast<int64_t>(offset) > static_cast<int64_t>(size) - n) {
        return;
    }
    out.SetReal(0.0);
    if (n == 0) return;
    uint8_t bytes[8];
    // In a wrapping buffer the remainder carries the value over the end. In the other kinds the
    // range test above has already kept every index below size.
    for (int32_t i = 0; i < n; ++i) bytes[i] = data[(static_cast<int64_t>(offset) + i) % size];
    buffer_fixed::DecodeFixed(t, bytes, out);
}

void IBuffer::Poke(int32_t offset, int32_t t, const ScriptValue& value) {
    if (offset < 0 || t < kBufferTypeFirst || t > kBufferTypeLast) return;
    BufferEncodedValue encoded;
    if (!EncodeValue(t, value, encoded, false)) return;
    const int64_t length = encoded.length;
    if (type == kBufferWrap) {
        if (size <= 0) return;
        offset %= size;
        // The used size is raised here, so CopyWrapping gets no counter to update.
        RaiseUsed(static_cast<int64_t>(offset) + length);
        CopyWrapping(data, size, encoded.bytes, length, 0, length, offset, nullptr);
        return;
    }
    // Nothing grows here, not even a growing buffer: the whole value must fit. A value longer than
    // the buffer makes the right side negative, which refuses any offset.
    if (static_cast<int64_t>(offset) > static_cast<int64_t>(size) - length) return;
    RaiseUsed(static_cast<int64_t>(offset) + length);
    std::memcpy(data + offset, encoded.bytes, static_cast<size_t>(length));
}

// Appends at the bare position without aligning it, and a wrapping buffer reports full at its end
// rather than going round. If the buffer may grow, bytes must not point into its own block, which
// Resize can free.
int32_t IBuffer::WriteBytes(int32_t t, const void* bytes, int32_t n) {
    if (t != kBufferU8) return kBufferNotBytes;
    if (n <= 0) return kBufferOk;
    if (!bytes) return kBufferBadType;
    const int64_t end = static_cast<int64_t>(position) + n;
    if (end > size) {
        if (type != kBufferGrow) return kBufferFull;
        const int64_t doubled = 2 * static_cast<int64_t>(size);
        // Takes the larger of twice the size and the size needed: size 16 with end 20 gives 32,
        // with end 50 it gives 50.
        const int64_t newSize = doubled > end ? doubled : end;
        if (newSize > INT32_MAX || !Resize(static_cast<int32_t>(newSize))) return kBufferFull;
    }
    std::memcpy(data + position, bytes, static_cast<size_t>(n));
    position = static_cast<int32_t>(end);
    RaiseUsed(position);
    return kBufferOk;
}

int32_t IBuffer::WriteString(const char* text) {
    // A null text is written as a one-character string holding the byte 4.
    scratch.SetString(text ? text : "\x04");
    const int32_t result = Write(kBufferString, scratch);
    // Once freed, scratch is made unset again so that the next user and the destructor find a
    // valid value.
    scratch.Free();
    scratch.InitUnset();
    return result;
}

char* IBuffer::ReadString() {
    char* copy = nullptr;
    // A failed read leaves a number in scratch, so the kind is checked as well. The result is a
    // copy because scratch is freed below; it belongs to the caller, and null means that nothing
    // was read.
    if (Read(kBufferString, scratch) == kBufferOk && scratch.Kind() == kKindString) {
        const char* text = scratch.GetStringText();
        copy = String_Duplicate(text ? text : "");
    }
    scratch.Free();
    scratch.InitUnset();
    return copy;
}

// ---------------------------------------------------------------------------
// Blocks

namespace {

// One hook serves every buffer; while it is null, Resize tells nobody that a block moved.
BufferMovedHook g_movedHook = nullptr;

}  // namespace

// Returns the previous hook, so a caller can put it back.
BufferMovedHook Buffer_SetMovedHook(BufferMovedHook hook) {
    return std::exchange(g_movedHook, hook);
}

bool IBuffer::Resize(int32_t newSize) {
    if (newSize < 0 || !Buffer_BlockFits(newSize, alignment)) return false;
    const int32_t newAllocated = newSize + alignment;
    // The new block is obtained before the old one is touched, so a refusal leaves the buffer as
    // it was.
    uint8_t* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(newAllocated), false));
    if (!block) return false;
    uint8_t* newData = AlignUp(block, alignment);
    const int32_t kept = size < newSize ? size : newSize;
    if (kept > 0) std::memcpy(newData, data, static_cast<size_t>(kept));
    // The allocation was not asked for cleared memory, so the added tail is zeroed here.
    std::memset(newData + kept, 0, static_cast<size_t>(newSize - kept));
    // Sounds over the bytes move first: a mixing thread may read the old block until then.
    if (soundHolds > 0 && g_movedHook) g_movedHook(this, newData, newSize);
    if (ownsData && rawBlock) MM_FREE(rawBlock);
    rawBlock = block;
    allocatedSize = newAllocated;
    data = newData;
    size = newSize;
    // A buffer over lent bytes owns its block from here on, having copied the bytes; the lent ones
    // were left alone above.
    ownsData = true;
    // Shrinking from 100 to 50 sends position 60 back to 0 with a fresh grid, while position 40
    // stays and counts as used up to there.
    if (position >= newSize) {
        position = 0;
        wrapOffset = 0;
    }
    if (position > usedSize) usedSize = position;
    if (usedSize > newSize) usedSize = newSize;
    return true;
}

int32_t IBuffer::CopyFromMemory(IBuffer* buffer, const void* source, int32_t sourceLength, int32_t sourceOffset,
                                int32_t size, int32_t destinationOffset, bool mayGrow, bool destinationWraps,
                                bool sourceWraps) {
    if (!buffer || !source || sourceLength < 1) return -1;
    int64_t n = size < 0 ? sourceLength : size;
    if (mayGrow && buffer->type == kBufferGrow) {
        // The bytes that will arrive, by the source rules, decide the size.
        int64_t arriving = n;
        // A source that does not wrap delivers no more than it has after the offset: 10 bytes from
        // offset 7 give 3 even if 5 were asked for. With destination offset 20 the buffer then
        // grows to exactly 23.
        if (!sourceWraps) {
            const int64_t from = Clamp64(sourceOffset, 0, sourceLength - 1);
            if (arriving > sourceLength - from) arriving = sourceLength - from;
        }
        const int64_t d = destinationOffset < 0 ? 0 : destinationOffset;
        if (buffer->size < d + arriving && d + arriving <= INT32_MAX)
            buffer->Resize(static_cast<int32_t>(d + arriving));  // a refusal copies what fits
    }
    // The data pointer is read here, after the possible Resize, since that replaces the block.
    return CopyRange(buffer->data, buffer->size, static_cast<const uint8_t*>(source), sourceLength, sourceOffset, n,
                     destinationOffset, destinationWraps, sourceWraps, &buffer->usedSize);
}

bool IBuffer::LoadFromMemory(const void* source, int32_t length, int32_t sourceOffset, int32_t size_,
                             int32_t destinationOffset) {
    CopyFromMemory(this, source, length, sourceOffset, size_, destinationOffset, type == kBufferGrow || size == 0,
                   type == kBufferWrap, false);
    // Tells only whether a source was given; a -1 from the copy is not passed on.
    return source != nullptr;
}

int32_t IBuffer::ReadBlock(void* destination, int64_t itemSize, int64_t count) {
    if (!destination || itemSize <= 0 || count <= 0) return 0;
    // Dividing first avoids overflow in the product, and a larger request is cut to INT32_MAX. The
    // results below count bytes, not items.
    int64_t n = itemSize > INT32_MAX / count ? INT32_MAX : itemSize * count;
    uint8_t* out = static_cast<uint8_t*>(destination);
    if (type == kBufferWrap) {
        if (size < 1) return 0;
        // A wrapping buffer always delivers the full n bytes, repeating its content when n exceeds
        // size: 10 bytes from a buffer of 4 go round more than twice.
        int64_t p = Modulo(position, size);
        int64_t left = n;
        while (left > 0) {
            const int64_t piece = left < size - p ? left : size - p;
            std::memcpy(out, data + p, static_cast<size_t>(piece));
            out += piece;
            left -= piece;
            p += piece;
            if (p == size) p = 0;
        }
        position = static_cast<int32_t>(p);
        return static_cast<int32_t>(n);
    }
    if (position < 0) position = 0;
    if (position >= size) return 0;
    // The other kinds deliver what is left, so a short count marks the end.
    if (n > size - position) n = size - position;
    std::memcpy(out, data + position, static_cast<size_t>(n));
    position += static_cast<int32_t>(n);
    return static_cast<int32_t>(n);
}

int32_t IBuffer::WriteBlock(const void* source, int64_t itemSize, int64_t count) {
    if (!source || itemSize <= 0 || count <= 0) return 0;
    int64_t n = itemSize > INT32_MAX / count ? INT32_MAX : itemSize * count;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    // Growing comes before the size test below, so an empty growing buffer can take its first
    // bytes. It grows to just the size needed, without doubling.
    if (type == kBufferGrow && position + n > size && position + n <= INT32_MAX)
        Resize(static_cast<int32_t>(position + n));  // a refusal writes what fits
    if (size < 1) return 0;
    if (type == kBufferWrap) {
        const int64_t p = Modulo(position, size);
        position = CopyWrapping(data, size, in, n, 0, n, p, &usedSize);
        return static_cast<int32_t>(n);
    }
    if (position < 0) position = 0;
    if (position >= size) return 0;
    if (n > size - position) n = size - position;
    std::memcpy(data + position, in, static_cast<size_t>(n));
    position += static_cast<int32_t>(n);
    RaiseUsed(position);
    return static_cast<int32_t>(n);
}

// ---------------------------------------------------------------------------
// Fast buffers

int32_t Buffer_Fast::Write(int32_t t, const ScriptValue& value) {
    // Takes bytes alone, with no aligning, growing or wrapping, so one range test is enough.
    if (t != kBufferU8) return kBufferNotBytes;
    if (position >= size || position < 0) return kBufferFull;
    data[position] = static_cast<uint8_t>(Arg_GetInt32(&value, 0));
    ++position;
    RaiseUsed(position);
    return kBufferOk;
}

int32_t Buffer_Fast::Read(int32_t t, ScriptValue& out) {
    out.SetReal(0.0);
    if (t != kBufferU8) return kBufferNotBytes;
    if (position >= size || position < 0) return kBufferFull;
    out.SetReal(data[position]);
    ++position;
    return kBufferOk;
}

void Buffer_Fast::Peek(int32_t offset, int32_t t, ScriptValue& out) {
    // Unlike IBuffer::Peek, this sets out to 0 even when the offset or type is refused.
    out.SetReal(0.0);
    if (t == kBufferU8 && offset >= 0 && offset < size) out.SetReal(data[offset]);
}

void Buffer_Fast::Poke(int32_t offset, int32_t t, const ScriptValue& value) {
    if (t != kBufferU8 || offset < 0 || offset >= size) return;
    data[offset] = static_cast<uint8_t>(Arg_GetInt32(&value, 0));
    RaiseUsed(static_cast<int64_t>(offset) + 1);
}

// Being noexcept, a null result makes the new expression yield null without running the
// constructor, so code that creates a buffer must test the pointer.
void* IBuffer::operator new(size_t size) noexcept { return MM_ALLOC(size, false); }
void IBuffer::operator delete(void* block) { MM_FREE(block); }
