// The UTF-8 toolkit and the value-to-text helpers.
#include "engine/code/Utf8.h"

#include <cstring>
#include <cwctype>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/code/Locale.h"
#include "engine/code/ValueConvert.h"
#include "engine/platform/MemoryManager.h"

namespace {

inline const unsigned char* Bytes(const char* p) { return reinterpret_cast<const unsigned char*>(p); }

// Bytes of the whole sequence at p by the lead-byte rule; 0 at the NUL and
// at a sequence the NUL cuts short (the text ends there).
inline int SequenceLength(const char* p) {
    const unsigned char* b = Bytes(p);
    const unsigned lead = b[0];
    if (lead < 0x80u) return lead != 0 ? 1 : 0;
    const int extra = (lead & 0xF8u) == 0xF0u ? 3 : (lead & 0x20u) ? 2 : 1;
    for (int i = 1; i <= extra; ++i)
        if (b[i] == 0) return 0;
    return extra + 1;
}

// Decodes a sequence of the given (non-zero) length.
inline uint32_t DecodeSequence(const char* p, int length) {
    const unsigned char* b = Bytes(p);
    uint32_t cp;
    switch (length) {
        case 1:
            return b[0];
        case 2:
            cp = b[0] & 0x1Fu;
            break;
        case 3:
            cp = b[0] & 0x0Fu;
            break;
        default:
            cp = b[0] & 0x07u;
            break;
    }
    for (int i = 1; i < length; ++i) cp = cp << 6 | (b[i] & 0x3Fu);
    return cp;
}

inline const char* EndOf(const char* p) { return p + std::strlen(p); }

inline int Difference(uint32_t a, uint32_t b) {
    const int64_t d = static_cast<int64_t>(a) - static_cast<int64_t>(b);
    return d < 0 ? (d < -INT32_MAX ? -INT32_MAX : static_cast<int>(d)) : (d > INT32_MAX ? INT32_MAX : static_cast<int>(d));
}

char* NewCopy(const char* from, size_t n) {
    char* block = static_cast<char*>(MM_ALLOC(n + 1, false));
    if (n) std::memcpy(block, from, n);
    block[n] = '\0';
    return block;
}

}  // namespace

// ---------------------------------------------------------------------------
// One code point

int UTF8_SequenceLength(const char* p) { return SequenceLength(p); }

uint32_t UTF8_DecodeChar(const char*& cursor) {
    const int length = SequenceLength(cursor);
    if (length == 0) {
        cursor = EndOf(cursor);
        return 0;
    }
    const uint32_t cp = DecodeSequence(cursor, length);
    cursor += length;
    return cp;
}

void UTF8_EncodeChar(char*& cursor, uint32_t cp) {
    auto* out = reinterpret_cast<unsigned char*>(cursor);
    if (cp < 0x80u) {
        out[0] = static_cast<unsigned char>(cp);
        cursor += 1;
    } else if (cp < 0x800u) {
        out[0] = static_cast<unsigned char>(0xC0u | (cp >> 6));
        out[1] = static_cast<unsigned char>(0x80u | (cp & 0x3Fu));
        cursor += 2;
    } else if (cp < 0x10000u) {
        out[0] = static_cast<unsigned char>(0xE0u | (cp >> 12));
        out[1] = static_cast<unsigned char>(0x80u | ((cp >> 6) & 0x3Fu));
        out[2] = static_cast<unsigned char>(0x80u | (cp & 0x3Fu));
        cursor += 3;
    } else {
        out[0] = static_cast<unsigned char>(0xF0u | ((cp >> 18) & 0x07u));
        out[1] = static_cast<unsigned char>(0x80u | ((cp >> 12) & 0x3Fu));
        out[2] = static_cast<unsigned char>(0x80u | ((cp >> 6) & 0x3Fu));
        out[3] = static_cast<unsigned char>(0x80u | (cp & 0x3Fu));
        cursor += 4;
    }
}

// ---------------------------------------------------------------------------
// Measuring, comparing, searching

int32_t UTF8_Length(const char* text) {
    if (!text) return 0;
    int32_t n = 0;
    for (int length; (length = SequenceLength(text)) != 0; text += length) ++n;
    return n;
}

const char* UTF8_Skip(const char* text, int64_t n) {
    if (!text) return "";
    for (; n > 0; --n) {
        const int length = SequenceLength(text);
        if (length == 0) return text;  // the NUL, or a cut sequence that ends the text
        text += length;
    }
    return text;
}

namespace {

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHigh = 0x8080808080808080u;

// The block forms in use (UTF8_SetBlockForms): 16-byte loads, and (below,
// where the processor has them) 32-byte ones.
bool g_narrowBlocks = true;

#if defined(__x86_64__)
// Whole 64-byte blocks of plain ASCII from p, 32 bytes a load where the
// processor has them.
__attribute__((target("avx2"))) int64_t AsciiBlocksWide(const char* p, const char* end, int64_t limit) {
    const __m256i zero = _mm256_setzero_si256();
    int64_t run = 0;
    while (limit - run >= 64 && end - p >= 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        const __m256i stop =
            _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(_mm256_cmpeq_epi8(a, zero), _mm256_cmpeq_epi8(b, zero)));
        if (_mm256_movemask_epi8(stop) != 0) break;
        p += 64;
        run += 64;
    }
    return run;
}
const bool kWideAvailable = [] {
    __builtin_cpu_init();  // may run before the processor model's own constructor
    return __builtin_cpu_supports("avx2") != 0;
}();
bool g_wideBlocks = kWideAvailable;
// Whole 128-byte blocks from p, at most limit bytes, whose bytes are all
// above 0 as signed bytes (plain ASCII, no NUL).
// (The signed minimum of the bytes is above 0 exactly when every byte is.)
__attribute__((target("avx2"))) int64_t PlainBlocksWide(const char* p, int64_t limit) {
    const __m256i zero = _mm256_setzero_si256();
    int64_t run = 0;
    while (limit - run >= 128) {
        const auto* q = reinterpret_cast<const __m256i*>(p + run);
        const __m256i low = _mm256_min_epi8(_mm256_loadu_si256(q), _mm256_loadu_si256(q + 1));
        const __m256i high = _mm256_min_epi8(_mm256_loadu_si256(q + 2), _mm256_loadu_si256(q + 3));
        if (_mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_min_epi8(low, high), zero)) != -1) break;
        run += 128;
    }
    return run;
}
// UTF8_AsciiPrefix for a limit of 32 or more, 32 bytes a load to the limit.
// One bit per byte of the 32 at p: set where the byte is plain (above 0 as a signed byte).
__attribute__((target("avx2"), always_inline)) inline uint32_t PlainMask32(const char* p) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(v, _mm256_setzero_si256())));
}
__attribute__((target("avx2"))) int64_t AsciiPrefixWide(const char* text, int64_t limit) {
    int64_t run = limit >= 128 ? PlainBlocksWide(text, limit) : 0;
    for (; limit - run >= 32; run += 32) {
        const uint32_t mask = PlainMask32(text + run);
        if (mask != 0xFFFFFFFFu) return run + __builtin_ctz(~mask);
    }
    if (run == limit) return run;
    // One block ending at the limit, its bytes before the run already known to be plain.
    const int64_t at = limit - 32;
    const uint32_t mask = PlainMask32(text + at) | ((1u << (run - at)) - 1u);
    return mask == 0xFFFFFFFFu ? limit : at + __builtin_ctz(~mask);
}
#endif

// Bytes from p, in whole blocks before end and at most limit, that are plain
// ASCII characters (no NUL, no high bit): one code point each.
inline int64_t AsciiRun(const char* p, const char* end, int64_t limit) {
    int64_t run = 0;
#if defined(__x86_64__)
    // Long runs only: a short or mixed text stops in its first block.
    if (g_wideBlocks && limit >= 256 && end - p >= 256) {
        run = AsciiBlocksWide(p, end, limit);
        p += run;
    }
#endif
#if defined(__SSE2__)
    if (g_narrowBlocks) {
        // A byte with its high bit set, or a zero byte, stops the run.
        const __m128i zero = _mm_setzero_si128();
        auto stops = [zero](__m128i a, __m128i b) {
            return _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(_mm_cmpeq_epi8(a, zero), _mm_cmpeq_epi8(b, zero)));
        };
        while (limit - run >= 64 && end - p >= 64) {
            const auto* q = reinterpret_cast<const __m128i*>(p);
            const __m128i stop = _mm_or_si128(stops(_mm_loadu_si128(q), _mm_loadu_si128(q + 1)),
                                              stops(_mm_loadu_si128(q + 2), _mm_loadu_si128(q + 3)));
            if (_mm_movemask_epi8(stop) != 0) break;
            p += 64;
            run += 64;
        }
        while (limit - run >= 32 && end - p >= 32) {
            const auto* q = reinterpret_cast<const __m128i*>(p);
            if (_mm_movemask_epi8(stops(_mm_loadu_si128(q), _mm_loadu_si128(q + 1))) != 0) break;
            p += 32;
            run += 32;
        }
    }
#endif
    while (limit - run >= 8 && end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (((word | (word - kOnes)) & kHigh) != 0) break;  // a high bit, or a zero byte
        p += 8;
        run += 8;
    }
    return run;
}

}  // namespace

namespace {

// SequenceLength, also clearing `formed` when a sequence of more than one
// byte is not well-formed: a lead byte of its length (110xxxxx, 1110xxxx,
// 11110xxx) and continuation bytes (10xxxxxx) only. Each byte is read once.
inline int CheckedSequenceLength(const char* p, bool& formed) {
    const unsigned char* b = Bytes(p);
    const unsigned lead = b[0];
    if (lead < 0x80u) return lead != 0 ? 1 : 0;
    const int extra = (lead & 0xF8u) == 0xF0u ? 3 : (lead & 0x20u) ? 2 : 1;
    unsigned stray = lead - 0xC0u < 0x38u ? 0u : 1u;  // non-zero once a byte is out of place
    for (int i = 1; i <= extra; ++i) {
        if (b[i] == 0) return 0;
        stray |= (b[i] & 0xC0u) ^ 0x80u;
    }
    formed &= stray == 0;
    return extra + 1;
}

// UTF8_Skip's walk; with kCheck, also how many code points it passed and
// whether all of them were well-formed.
template <bool kCheck>
inline const char* Walk(const char* text, const char* end, int64_t n, int64_t* passed, bool* wellFormed) {
    const int64_t wanted = n;
    bool formed = true;
    bool ended = false;
    while (n > 0 && !ended) {
        const int64_t run = AsciiRun(text, end, n);
        text += run;
        n -= run;
        // Past a block that is not plain ASCII sixteen code points one at a
        // time, so mixed text does not retry the blocks at every character.
        for (int steps = 0; n > 0 && steps < 16; ++steps, --n) {
            const int length = kCheck ? CheckedSequenceLength(text, formed) : SequenceLength(text);
            if (length == 0) {  // the NUL, or a cut sequence that ends the text
                ended = true;
                break;
            }
            text += length;
        }
    }
    if (kCheck) {
        *passed = wanted - n;
        if (!formed) *wellFormed = false;
    }
    return text;
}

}  // namespace

const char* UTF8_Skip(const char* text, const char* end, int64_t n) {
    if (!text) return "";
    return Walk<false>(text, end, n, nullptr, nullptr);
}

const char* UTF8_SkipCounting(const char* text, const char* end, int64_t n, int64_t& passed, bool& wellFormed) {
    passed = 0;
    if (!text) return "";
    return n > 0 ? Walk<true>(text, end, n, &passed, &wellFormed) : text;
}

const char* UTF8_SkipBackWellFormed(const char* text, int64_t n) {
    for (; n > 0; --n)
        do {
            --text;
        } while ((*Bytes(text) & 0xC0u) == 0x80u);
    return text;
}

int64_t UTF8_AsciiPrefix(const char* text, const char* end, int64_t limit) {
    if (!text || limit <= 0 || end <= text) return 0;
    if (limit > end - text) limit = end - text;
    int64_t run = 0;
#if defined(__x86_64__)
    if (g_wideBlocks && limit >= 32) return AsciiPrefixWide(text, limit);
#endif
#if defined(__SSE2__)
    if (g_narrowBlocks) {
        // A byte is plain when it is above 0 as a signed byte: one compare per
        // sixteen bytes, the masks of four such blocks and-ed before the test.
        const __m128i zero = _mm_setzero_si128();
        const auto plain = [zero](const char* q) {
            return _mm_cmpgt_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), zero);
        };
        while (limit - run >= 64) {
            const char* q = text + run;
            const __m128i all =
                _mm_and_si128(_mm_and_si128(plain(q), plain(q + 16)), _mm_and_si128(plain(q + 32), plain(q + 48)));
            if (_mm_movemask_epi8(all) != 0xFFFF) break;
            run += 64;
        }
        while (limit - run >= 16) {
            const int mask = _mm_movemask_epi8(plain(text + run));
            if (mask != 0xFFFF) return run + __builtin_ctz(static_cast<unsigned>(~mask));
            run += 16;
        }
        // The last bytes: one block ending at the limit, its bytes before the run
        // already known to be plain.
        if (run < limit && limit >= 16) {
            const int64_t at = limit - 16;
            const unsigned known = (1u << (run - at)) - 1u;
            const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(plain(text + at))) | known;
            return mask == 0xFFFFu ? limit : at + __builtin_ctz(~mask);
        }
    }
#endif
    while (run < limit && static_cast<signed char>(text[run]) > 0) ++run;
    return run;
}

#if defined(__x86_64__)
namespace {

// UTF8_CopyPlain for 32 bytes or more: whole 128-byte blocks, then 32 bytes a
// load, the last load ending at n.
// The 32 bytes at from copied to to; returned for the test.
__attribute__((target("avx2"), always_inline)) inline __m256i Copy32(char* to, const char* from) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), v);
    return v;
}
// True when all 32 bytes are plain: above 0 as signed bytes.
__attribute__((target("avx2"), always_inline)) inline bool AllPlain32(__m256i v) {
    return _mm256_movemask_epi8(_mm256_cmpgt_epi8(v, _mm256_setzero_si256())) == -1;
}
__attribute__((target("avx2"))) bool CopyPlainWide(char* out, const char* text, int64_t n) {
    int64_t run = 0;
    for (; n - run >= 128; run += 128) {
        const __m256i a = Copy32(out + run, text + run), b = Copy32(out + run + 32, text + run + 32);
        const __m256i c = Copy32(out + run + 64, text + run + 64), d = Copy32(out + run + 96, text + run + 96);
        // The signed minimum of the bytes is above 0 exactly when every byte is.
        if (!AllPlain32(_mm256_min_epi8(_mm256_min_epi8(a, b), _mm256_min_epi8(c, d)))) return false;
    }
    for (; n - run >= 32; run += 32)
        if (!AllPlain32(Copy32(out + run, text + run))) return false;
    return run == n || AllPlain32(Copy32(out + n - 32, text + n - 32));
}

}  // namespace
#endif

bool UTF8_CopyPlain(char* out, const char* text, int64_t n) {
    int64_t run = 0;
#if defined(__x86_64__)
    if (g_wideBlocks && n >= 32) return CopyPlainWide(out, text, n);
#endif
#if defined(__SSE2__)
    if (g_narrowBlocks) {
        const __m128i zero = _mm_setzero_si128();
        // Sixteen bytes copied and tested; false at the first block with a byte that is not plain.
        const auto copy16 = [zero, out, text](int64_t at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), v);
            return _mm_movemask_epi8(_mm_cmpgt_epi8(v, zero)) == 0xFFFF;
        };
        for (; n - run >= 16; run += 16)
            if (!copy16(run)) return false;
        // The last bytes: one block ending at n (its first bytes again).
        if (run < n && n >= 16) return copy16(n - 16);
    }
#endif
    bool plain = true;
    for (; run < n; ++run) {
        out[run] = text[run];
        plain &= static_cast<signed char>(text[run]) > 0;
    }
    return plain;
}

int UTF8_SetBlockForms(int forms) {
    int before = g_narrowBlocks ? 1 : 0;
#if defined(__x86_64__)
    if (g_wideBlocks) before = 2;
    g_wideBlocks = forms >= 2 && kWideAvailable;
#endif
    g_narrowBlocks = forms >= 1;
    return before;
}

int UTF8_CompareN(const char* text, const char* other, int32_t n) {
    if (!text) text = "";
    if (!other) other = "";
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t a = UTF8_DecodeChar(text);
        const uint32_t b = UTF8_DecodeChar(other);
        if (a != b) return Difference(a, b);
        if (a == 0 && *text == 0 && *other == 0) return 0;  // both ended together
    }
    return 0;
}

int UTF8_CompareNoCase(const char* text, const char* other) {
    if (!text) text = "";
    if (!other) other = "";
    const locale_t locale = Locale_User();
    for (;;) {
        const uint32_t a = UTF8_DecodeChar(text);
        const uint32_t b = UTF8_DecodeChar(other);
        if (a == 0 || b == 0) return Difference(a, b);
        if (a != b && towlower_l(static_cast<wint_t>(a), locale) != towlower_l(static_cast<wint_t>(b), locale))
            return Difference(a, b);
    }
}

namespace {

// The first match of needle (length needleLength > 0) at a code-point
// boundary of text, which ends at end (its NUL); sets index to the match's
// code-point index.
const char* FindAt(const char* text, const char* end, const char* needle, int32_t needleLength, int32_t& index) {
    const char* probe = needle;
    const uint32_t first = UTF8_DecodeChar(probe);
    // Eight plain ASCII bytes are eight code points of their own; when none
    // of them is the needle's first code point, none starts a match.
    const uint64_t pattern = kOnes * (first < 0x80u ? first : 0x80u);
    int32_t i = 0;
    for (const char* p = text;;) {
        while (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, sizeof word);
            const uint64_t same = word ^ pattern;  // a zero byte where the byte is the first code point
            if ((word & kHigh) != 0 || ((same - kOnes) & ~same & kHigh) != 0) break;
            p += 8;
            i += 8;
        }
        if (p >= end) return nullptr;
        const unsigned lead = *Bytes(p);
        const int length = lead < 0x80u ? 1 : (lead & 0xF8u) == 0xF0u ? 4 : (lead & 0x20u) ? 3 : 2;
        if (end - p < length) return nullptr;  // cut short by the NUL: the text ends here
        // The first code point decides cheaply; the whole needle only then.
        if (DecodeSequence(p, length) == first && UTF8_CompareN(p, needle, needleLength) == 0) {
            index = i;
            return p;
        }
        p += length;
        ++i;
    }
}

}  // namespace

int32_t UTF8_IndexOf(const char* needle, const char* text) {
    if (!needle || !text || !*needle || !*text) return -1;
    const int32_t needleLength = UTF8_Length(needle);
    if (needleLength == 0) return -1;
    int32_t index = -1;
    return FindAt(text, EndOf(text), needle, needleLength, index) ? index : -1;
}

const char* UTF8_FindString(const char* text, const char* needle) {
    if (!needle || !text || !*needle || !*text) return nullptr;
    const int32_t needleLength = UTF8_Length(needle);
    if (needleLength == 0) return nullptr;
    int32_t index = -1;
    return FindAt(text, EndOf(text), needle, needleLength, index);
}

const char* UTF8_FindLastOf(const char* text, uint32_t c1, uint32_t c2) {
    if (!text) return nullptr;
    const char* p = EndOf(text);
    for (;;) {
        const char* cursor = p;
        const uint32_t cp = UTF8_DecodeChar(cursor);
        if (cp == c1 || cp == c2) return p;
        if (p == text) return nullptr;
        do {
            --p;
        } while (p > text && (*Bytes(p) & 0xC0u) == 0x80u);
    }
}

// ---------------------------------------------------------------------------
// New texts

char* UTF8_Substring(const char* text, int32_t start, int32_t n) {
    if (!text || n <= 0) return NewCopy("", 0);
    const char* from = UTF8_Skip(text, start < 0 ? 0 : start);
    if (SequenceLength(from) == 0) return NewCopy("", 0);
    const char* to = UTF8_Skip(from, n);
    return NewCopy(from, static_cast<size_t>(to - from));
}

char* UTF8_Replace(const char* text, const char* sub, const char* replacement, bool all) {
    if (!text) text = "";
    if (!replacement) replacement = "";
    const int32_t subLength = sub ? UTF8_Length(sub) : 0;
    if (subLength == 0) return NewCopy(text, std::strlen(text));
    const size_t replacementBytes = std::strlen(replacement);
    GrowBuffer out;
    const char* rest = text;
    const char* end = EndOf(text);
    // Room for the whole result at once where it cannot outgrow the text,
    // else for the text and an eighth: one block instead of a chain of growths.
    const size_t textBytes = static_cast<size_t>(end - text);
    const size_t subBytes = std::strlen(sub);
    GrowBuffer_Reserve(out, replacementBytes <= subBytes ? textBytes : textBytes + textBytes / 8);
    // A plain ASCII needle within a run of plain ASCII text: every byte is a
    // code point, so a byte-wise search finds what the walk would, and a
    // match cannot run past the run (its bytes would be plain too). The walk
    // takes over at the run's end, where a longer sequence may begin.
    const bool plainSub = static_cast<size_t>(subLength) == subBytes && UTF8_AsciiPrefix(sub, sub + subBytes, subLength) == subLength;
    const char* plainEnd = nullptr;  // the end of the run of plain text that rest is in, once known
    for (;;) {
        int32_t index = -1;
        const char* match = nullptr;
        if (plainSub) {
            if (!plainEnd || rest > plainEnd) plainEnd = rest + UTF8_AsciiPrefix(rest, end, end - rest);
            match = static_cast<const char*>(memmem(rest, static_cast<size_t>(plainEnd - rest), sub, subBytes));
            if (!match && plainEnd < end) match = FindAt(plainEnd, end, sub, subLength, index);
        } else {
            match = FindAt(rest, end, sub, subLength, index);
        }
        if (!match) break;
        GrowBuffer_Append(out, rest, static_cast<size_t>(match - rest));
        GrowBuffer_Append(out, replacement, replacementBytes);
        rest = UTF8_Skip(match, subLength);
        if (!all) break;
    }
    GrowBuffer_Append(out, rest, std::strlen(rest));
    return GrowBuffer_Release(out);
}

void CString_Append(char*& text, const char* tail) {
    const size_t head = text ? std::strlen(text) : 0;
    const size_t more = tail ? std::strlen(tail) : 0;
    char* block = static_cast<char*>(MM_ALLOC(head + more + 1, false));
    if (head) std::memcpy(block, text, head);
    if (more) std::memcpy(block + head, tail, more);
    block[head + more] = '\0';
    MM_FREE(text);
    text = block;
}

// ---------------------------------------------------------------------------
// Growable text buffer

char* GrowBuffer_Reserve(GrowBuffer& buffer, size_t n) {
    if (buffer.capacity == 0 || buffer.capacity - buffer.length - 1 < n) {
        const size_t needed = buffer.length + n + 1;  // the terminator too
        size_t capacity = buffer.capacity ? buffer.capacity + buffer.capacity / 2 : n + n / 2;
        if (capacity < needed) capacity = (buffer.length + n) + (buffer.length + n) / 2;
        // 3/2 of 1 is 1: without this floor one byte in an empty buffer
        // would leave no room for its terminator.
        if (capacity < needed) capacity = needed;
        char* block = static_cast<char*>(MM_ALLOC(capacity, false));
        if (buffer.length) std::memcpy(block, buffer.data, buffer.length);
        block[buffer.length] = '\0';
        MM_FREE(buffer.data);
        buffer.data = block;
        buffer.capacity = capacity;
    }
    return buffer.data + buffer.length;
}

void GrowBuffer_Append(GrowBuffer& buffer, const char* bytes, size_t n) {
    char* at = GrowBuffer_Reserve(buffer, n);
    if (n) std::memcpy(at, bytes, n);
    buffer.length += n;
    buffer.data[buffer.length] = '\0';
}

void GrowBuffer_AppendChar(GrowBuffer& buffer, uint32_t codePoint) {
    char* at = GrowBuffer_Reserve(buffer, 4);
    UTF8_EncodeChar(at, codePoint);
    buffer.length = static_cast<size_t>(at - buffer.data);
    buffer.data[buffer.length] = '\0';
}

char* GrowBuffer_Release(GrowBuffer& buffer) {
    if (!buffer.data) GrowBuffer_Reserve(buffer, 0);
    char* block = buffer.data;
    buffer.data = nullptr;
    buffer.capacity = 0;
    buffer.length = 0;
    return block;
}

void GrowBuffer_Free(GrowBuffer& buffer) {
    MM_FREE(buffer.data);
    buffer.data = nullptr;
    buffer.capacity = 0;
    buffer.length = 0;
}

// ---------------------------------------------------------------------------
// Values as text

char* ScriptValue_ToNewText(const ScriptValue& value, size_t initialCapacity) {
    size_t capacity = initialCapacity > 0 ? initialCapacity : 1;
    char* start = static_cast<char*>(MM_ALLOC(capacity, true));
    char* cursor = start;
    ScriptValue_ToText(cursor, start, capacity, value);
    const size_t length = static_cast<size_t>(cursor - start);
    if (capacity > length + 1) {
        char* exact = static_cast<char*>(MM_ALLOC(length + 1, false));
        std::memcpy(exact, start, length + 1);
        MM_FREE(start);
        start = exact;
    }
    return start;
}
