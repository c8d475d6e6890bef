// The fixed-size data types' bytes, kept inline so that a typed write or
// read in the common case (a number, or a fixed-size read, in a byte-aligned
// buffer that does not wrap, with room for it) costs a table look-up and one
// switch wherever the buffer's kind is known, and the same inside the
// virtual call otherwise. Included at the end of Buffer.h.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "engine/buffer/Buffer.h"
#include "engine/code/IntegerHelpers.h"

namespace buffer_fixed {

// The bytes of each data type; 0 for the texts and for numbers that name no type.
inline constexpr int8_t kSizes[kBufferTypeLast + 1] = {0, 1, 1, 2, 2, 4, 4, 2, 4, 8, 1, 0, 8, 0};

// Real_ToInt64 in one instruction where the processor's truncation is the
// rule itself (its out-of-range answer is the most negative integer).
inline int64_t Truncate(double d) {
#if defined(__x86_64__)
    return _mm_cvttsd_si64(_mm_set_sd(d));
#else
    return Real_ToInt64(d);
#endif
}
inline int32_t TruncateLow32(double d) { return Int64_Low32(Truncate(d)); }

inline int32_t Size(int32_t t) { return t >= kBufferTypeFirst && t <= kBufferTypeLast ? kSizes[t] : 0; }

// The bytes of the types the inline paths take, 0 for the others: those of
// no fixed size, and buffer_f16, whose conversion is a call (kept off the
// inline paths so that they make none and a caller's loop keeps its registers).
inline constexpr int8_t kInlineSizes[kBufferTypeLast + 1] = {0, 1, 1, 2, 2, 4, 4, 0, 4, 8, 1, 0, 8, 0};
inline int32_t InlineSize(int32_t t) {
    const uint32_t u = static_cast<uint32_t>(t);
    return u <= static_cast<uint32_t>(kBufferTypeLast) ? kInlineSizes[u] : 0;
}

// The bytes of a number as Write encodes it, stored at `out` (any address);
// their count, 0 for the texts and unknown types. Converted by the same
// rules as the argument getters. Without kHalf, buffer_f16 counts as unknown
// (the inline write, which makes no call).
template <bool kHalf = true>
[[gnu::always_inline]] inline int32_t EncodeReal(int32_t type, double d, uint8_t* out) {
    switch (type) {
        case kBufferU8:
        case kBufferS8:
            out[0] = static_cast<uint8_t>(TruncateLow32(d));
            return 1;
        case kBufferBool:
            out[0] = d > 0.5 ? 1 : 0;
            return 1;
        case kBufferU16:
        case kBufferS16: {
            const uint16_t x = static_cast<uint16_t>(TruncateLow32(d));
            std::memcpy(out, &x, 2);
            return 2;
        }
        case kBufferU32:
        case kBufferS32: {
            const int32_t x = TruncateLow32(d);
            std::memcpy(out, &x, 4);
            return 4;
        }
        case kBufferF16: {
            if constexpr (!kHalf) return 0;
            const uint16_t x = Half_FromFloat(std::bit_cast<uint32_t>(static_cast<float>(d)));
            std::memcpy(out, &x, 2);
            return 2;
        }
        case kBufferF32: {
            const float f = static_cast<float>(d);
            std::memcpy(out, &f, 4);
            return 4;
        }
        case kBufferF64:
            std::memcpy(out, &d, 8);
            return 8;
        case kBufferU64: {
            const int64_t x = Truncate(d);
            std::memcpy(out, &x, 8);
            return 8;
        }
        default:
            return 0;
    }
}

// A value of T from bytes that may sit at any address.
template <typename T>
inline T Unaligned(const uint8_t* b) {
    T x;
    std::memcpy(&x, b, sizeof x);
    return x;
}

// Converts n little-endian bytes of a fixed-size type by the read table.
[[gnu::always_inline]] inline void DecodeFixed(int32_t type, const uint8_t* b, ScriptValue& out) {
    switch (type) {
        case kBufferU8:
        case kBufferBool:
            out.SetInt32(b[0]);
            return;
        case kBufferS8:
            out.SetInt32(static_cast<int8_t>(b[0]));
            return;
        case kBufferU16:
            out.SetInt32(Unaligned<uint16_t>(b));
            return;
        case kBufferS16:
            out.SetInt32(Unaligned<int16_t>(b));
            return;
        case kBufferU32:
            out.SetInt64(Unaligned<uint32_t>(b));
            return;
        case kBufferS32:
            out.SetInt32(Unaligned<int32_t>(b));
            return;
        case kBufferF16:
            out.SetReal(static_cast<double>(std::bit_cast<float>(Half_ToFloat(Unaligned<uint16_t>(b)))));
            return;
        case kBufferF32:
            out.SetReal(Unaligned<float>(b));
            return;
        case kBufferF64:
            out.SetReal(Unaligned<double>(b));
            return;
        case kBufferU64:
            out.SetInt64(Unaligned<int64_t>(b));
            return;
        default:
            out.SetReal(0.0);
            return;
    }
}

// DecodeFixed into a value that holds nothing to release, for the types of
// kInlineSizes: plain stores, no call.
[[gnu::always_inline]] inline void DecodePlain(int32_t type, const uint8_t* b, ScriptValue& out) {
    uint32_t kind = kKindInt32;
    int64_t i = 0;
    double d = 0.0;
    switch (type) {
        case kBufferU8:
        case kBufferBool:
            i = b[0];
            break;
        case kBufferS8:
            i = static_cast<int8_t>(b[0]);
            break;
        case kBufferU16:
            i = Unaligned<uint16_t>(b);
            break;
        case kBufferS16:
            i = Unaligned<int16_t>(b);
            break;
        case kBufferU32:
            i = Unaligned<uint32_t>(b);
            kind = kKindInt64;
            break;
        case kBufferS32:
            i = Unaligned<int32_t>(b);
            break;
        case kBufferF32:
            d = Unaligned<float>(b);
            kind = kKindReal;
            break;
        case kBufferF64:
            d = Unaligned<double>(b);
            kind = kKindReal;
            break;
        default:  // kBufferU64
            i = Unaligned<int64_t>(b);
            kind = kKindInt64;
            break;
    }
    if (kind == kKindReal)
        out.real = d;
    else
        out.i64 = i;
    out.flags = 0;
    out.kind = kind;
}

}  // namespace buffer_fixed

[[gnu::always_inline]] inline int32_t IBuffer::Write(int32_t t, const ScriptValue& value) {
    if (__builtin_expect(value.kind == kKindReal && alignment == 1 && type != kBufferWrap, 1)) {
        const int32_t n = buffer_fixed::InlineSize(t);
        // The members are read once, before the bytes are stored: a byte store
        // may alias them, and reading them again after it would put a load on
        // the path from one write to the next.
        const int32_t at = position, used = usedSize;
        if (__builtin_expect(n > 0 && static_cast<int64_t>(at) + n <= size, 1)) {
            buffer_fixed::EncodeReal<false>(t, value.real, data + at);
            const int32_t end = at + n;
            position = end;
            // Within the size here: the used size only rises to the position.
            if (end > used) usedSize = end;
            return kBufferOk;
        }
    }
    return WriteGeneral(t, value);
}

[[gnu::always_inline]] inline int32_t IBuffer::Read(int32_t t, ScriptValue& out) {
    if (__builtin_expect(alignment == 1 && type != kBufferWrap && ScriptValue_HoldsNothingFast(out.kind), 1)) {
        const int32_t n = buffer_fixed::InlineSize(t);
        const int32_t at = position;
        if (__builtin_expect(n > 0 && static_cast<int64_t>(at) + n <= size, 1)) {
            buffer_fixed::DecodePlain(t, data + at, out);
            position = at + n;
            return kBufferOk;
        }
    }
    return ReadGeneral(t, out);
}
