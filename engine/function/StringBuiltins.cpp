// Routines of StringBuiltins.h.
#include "engine/function/StringBuiltins.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwctype>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "engine/code/BuiltinArgs.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/Locale.h"
#include "engine/code/RuntimeError.h"
#include "engine/code/Utf8.h"
#include "engine/code/ValueConvert.h"
#include "engine/code/ValueOperators.h"
#include "engine/platform/MemoryManager.h"

namespace stringbuiltins {

namespace {

// The result takes over a memory-manager block holding `length` bytes and a terminator.
void SetOwnedText(ScriptValue& result, char* block, size_t length) {
    SharedString prepared;
    prepared.text = block;
    prepared.refCount = 1;
    prepared.length = SharedString_LengthField(length);
    result.SetStringRecord(&prepared);
}
void SetOwnedText(ScriptValue& result, char* block) { SetOwnedText(result, block, std::strlen(block)); }

// A new block holding the bytes [from, from + n) and a terminator.
char* NewBytes(const char* from, size_t n) {
    char* block = static_cast<char*>(MM_ALLOC(n + 1, false));
    if (n) std::memcpy(block, from, n);
    block[n] = '\0';
    return block;
}

// The result holds a copy of the bytes [from, from + n): the record and its
// text in one block.
void SetBytes(ScriptValue& result, const char* from, size_t n) {
    if (n >= static_cast<size_t>(INT32_MAX)) {
        SetOwnedText(result, NewBytes(from, n), n);
        return;
    }
    result.AdoptString(SharedString::CreateCopy(from, static_cast<int32_t>(n)));
}
void SetEmpty(ScriptValue& result) { SetBytes(result, "", 0); }
// A record of n bytes for the caller to fill (terminated at n), its text in
// the same block; null past the int32 lengths or on exhaustion.
SharedString* NewResult(size_t n) {
    return n < static_cast<size_t>(INT32_MAX) ? SharedString::CreateWithText(static_cast<int32_t>(n)) : nullptr;
}

// A position or count argument: truncated toward zero in 64 bits, so a huge
// number clips instead of wrapping into a small one; NaN counts as 0.
int64_t ArgWhole(const ScriptValue* args, int n) {
    const double d = args[n].kind == kKindReal ? args[n].real : Arg_GetReal(args, n);
    if (std::isnan(d)) return 0;
    constexpr double kLimit = 4611686018427387904.0;  // 2^62: far past any text, no overflow in sums
    if (d >= kLimit) return INT64_C(4611686018427387904);
    if (d <= -kLimit) return -INT64_C(4611686018427387904);
    return static_cast<int64_t>(d);
}

// Argument n as text: a string's own text at once, anything else through
// the getter (which renders numbers and reports other kinds).
const char* TextArg(const ScriptValue* args, int n) {
    const ScriptValue& v = args[n];
    if (v.kind == kKindString)
        if (const char* text = v.GetStringText()) return text;
    return Arg_GetString(args, n);
}

// Where the text of argument n ends: its record's length when that ends at
// the terminator, so a scan may read whole words up to there; else measured.
const char* TextEnd(const ScriptValue* args, int n, const char* text) {
    const ScriptValue& v = args[n];
    if (v.Kind() == kKindString && v.str && v.str->text == text) return SharedString_TextEnd(v.str);
    return text + std::strlen(text);
}

// The plain ASCII start of argument n's text (from TextArg) as its record
// knows it (0 when not counted yet), or -1 when the text is not a record's.
inline int64_t CountedPlain(const ScriptValue* args, int n, const char* text) {
    const ScriptValue& v = args[n];
    if (v.Kind() != kKindString || !v.str || v.str->text != text) return -1;
    return static_cast<int64_t>(__atomic_load_n(&v.str->plainCount, __ATOMIC_RELAXED));
}

// Keeps on the record that its first `plain` bytes are plain ASCII, where
// that is more than it knew (clipped to INT32_MAX). Any thread may: every
// count kept is true of the bytes, which never change.
inline void KeepPlain(SharedString* s, int64_t plain) {
    const uint32_t kept = static_cast<uint32_t>(plain < INT32_MAX ? plain : INT32_MAX);
    if (kept > __atomic_load_n(&s->plainCount, __ATOMIC_RELAXED)) __atomic_store_n(&s->plainCount, kept, __ATOMIC_RELAXED);
}
// The record of argument n when its text is `text`, else null.
inline SharedString* RecordOf(const ScriptValue* args, int n, const char* text) {
    const ScriptValue& v = args[n];
    return v.Kind() == kKindString && v.str && v.str->text == text && !SharedString_IsPermanent(v.str) ? v.str : nullptr;
}

// Shorter plain starts are scanned, not kept on the record.
constexpr int64_t kCountWholeFrom = 64;

// A record's count is a lower bound: the bytes before it are plain, and it is
// the whole plain start where the byte at it is not plain (or the text ends
// there). A call counts only as far as it needs, at least twice what was kept
// before, so a loop over a fresh text counts its bytes a bounded number of
// times, and one call far into a text does not count what lies past it.
// Keeps a larger count on the record and returns it.
int64_t CountPlainFurther(SharedString* s, const char* text, const char* end, int64_t known, int64_t limit) {
    const int64_t want = limit > 2 * known ? limit : 2 * known;
    const int64_t plain = known + UTF8_AsciiPrefix(text + known, end, want - known);
    KeepPlain(s, plain);
    return plain;
}

// Leading bytes of argument n's text (from TextArg, ending at end) that are
// plain ASCII: at least the smaller of limit and the true count, never past
// the true count. What was counted is kept on the string's record, so
// repeated lookups in the same text cost no scan; a short limit on a record
// not yet counted is only scanned.
int64_t PlainPrefix(const ScriptValue* args, int n, const char* text, const char* end, int64_t limit) {
    const int64_t known = CountedPlain(args, n, text);
    if (known < 0) return UTF8_AsciiPrefix(text, end, limit);
    if (known >= limit || known >= end - text || static_cast<signed char>(text[known]) <= 0) return known;
    if (limit < kCountWholeFrom) return known + UTF8_AsciiPrefix(text + known, end, limit - known);
    return CountPlainFurther(args[n].str, text, end, known, limit);
}

// Code points to pass for a position from 1 (below 1 counts as 1).
inline int64_t SkipOf(int64_t position) { return position < 1 ? 0 : position - 1; }

// The text `skip` code points in (clipped at its end), given that its first
// `plain` bytes are plain ASCII: a byte offset within them. Past them the
// text of a record (`record`, else null) is walked from the nearest place
// known: where the record's last walk ended, forward from there or back when
// all before it is well-formed, or else the plain start's end; and where
// this walk ends is kept for the next, so a loop over a text by position
// walks it once. Any other text is walked from the plain start's end.
const char* Seek(SharedString* record, const char* text, const char* end, int64_t skip, int64_t plain) {
    if (skip <= plain) return text + skip;
    if (!record) return UTF8_Skip(text + plain, end, skip - plain);
    SharedStringPlace from{plain, plain, true};
    const SharedStringPlace kept = SharedString_Walk(record);
    if (kept.codePoints > plain) {
        if (skip >= kept.codePoints) {
            from = kept;
        } else if (kept.wellFormed && kept.codePoints - skip < skip - plain) {
            const char* at = UTF8_SkipBackWellFormed(text + kept.bytes, kept.codePoints - skip);
            SharedString_KeepWalk(record, {skip, at - text, true});
            return at;
        }
    }
    int64_t passed = 0;
    bool wellFormed = from.wellFormed;
    const char* at = UTF8_SkipCounting(text + from.bytes, end, skip - from.codePoints, passed, wellFormed);
    SharedString_KeepWalk(record, {from.codePoints + passed, at - text, wellFormed});
    return at;
}


// n code points on from text (clipped at the end): a plain ASCII start is
// as many bytes, found in one scan; the rest is walked.
const char* SkipCharacters(const char* text, const char* end, int64_t n) {
    const int64_t plain = UTF8_AsciiPrefix(text, end, n);
    return plain == n ? text + plain : UTF8_Skip(text + plain, end, n - plain);
}

// Copies the n bytes of a text's tail from `from` to `to`. Where what comes
// before them is plain (known 0: the tail is not known to be; 1: it is known
// plain too), they are checked on the way: true when the tail is plain and
// so is all before it. Known -1: the text before is not plain; only copied.
bool CopyTail(char* to, const char* from, size_t n, int known) {
    if (known == 0 && UTF8_CopyPlain(to, from, static_cast<int64_t>(n))) return true;
    std::memcpy(to, from, n);
    return known == 1;
}

// Keeps the code points the test accepts.
template <typename Keep>
void Filter(ScriptValue& result, const char* text, Keep keep) {
    GrowBuffer out;
    for (int length; (length = UTF8_SequenceLength(text)) != 0; text += length) {
        const char* cursor = text;
        if (keep(UTF8_DecodeChar(cursor))) GrowBuffer_Append(out, text, static_cast<size_t>(length));
    }
    const size_t n = out.length;
    SetOwnedText(result, GrowBuffer_Release(out), n);
}

inline bool IsLetter(uint32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool IsDigit(uint32_t c) { return c >= '0' && c <= '9'; }

// Case mapping in the user's locale (a locale object of its own for the
// call: the process locale stays "C"). Code points above U+FFFF are kept.
template <bool kToLower>
void MapCase(ScriptValue& result, const char* text) {
    const locale_t locale = Locale_User();
    auto map = [locale](uint32_t c) -> uint32_t {
        if (c > 0xFFFFu) return c;
        const auto w = static_cast<wint_t>(c);
        if (kToLower) return iswupper_l(w, locale) ? static_cast<uint32_t>(towlower_l(w, locale)) : c;
        return iswlower_l(w, locale) ? static_cast<uint32_t>(towupper_l(w, locale)) : c;
    };
    // First pass: the size of the mapped text, so the block is allocated once.
    size_t size = 0;
    for (const char* p = text; UTF8_SequenceLength(p) != 0;) size += static_cast<size_t>(UTF8_EncodedSize(map(UTF8_DecodeChar(p))));
    char* block = static_cast<char*>(MM_ALLOC(size + 1, false));
    char* out = block;
    for (const char* p = text; UTF8_SequenceLength(p) != 0;) UTF8_EncodeChar(out, map(UTF8_DecodeChar(p)));
    *out = '\0';
    SetOwnedText(result, block, size);
}

// A text of code point n (UTF-8), or "" for 0.
void SetCodePoint(ScriptValue& result, uint32_t c) {
    char bytes[4];
    char* end = bytes;
    if (c != 0) UTF8_EncodeChar(end, c);
    // At most four bytes: straight to a record, never the long-text path.
    result.AdoptString(SharedString::CreateCopy(bytes, static_cast<int32_t>(end - bytes)));
}

// A number truncated toward zero; INT64_MIN for NaN and out of range.
[[gnu::always_inline]] inline int64_t TruncatedOrMin(double d) {
#if defined(__x86_64__)
    return _mm_cvttsd_si64(_mm_set_sd(d));
#else
    return d > -9.2e18 && d < 9.2e18 ? static_cast<int64_t>(d) : INT64_MIN;
#endif
}

// string_char_at and string_ord_at on a string whose plain ASCII start is
// counted and a number position inside it (the usual call, often in a loop
// over a text): the character is the byte there, found with no scan. False
// for every other call (positions below 1, NaN and huge ones among them).
// The position is truncated as ArgWhole does.
[[gnu::always_inline]] inline bool CountedPlainByte(const ScriptValue* args, unsigned char& byte) {
    const ScriptValue& text = args[0];
    const ScriptValue& position = args[1];
    if (__builtin_expect(text.kind != kKindString || !text.str || position.kind != kKindReal, 0)) return false;
    const SharedString* s = text.str;
    const uint64_t skip = static_cast<uint64_t>(TruncatedOrMin(position.real)) - 1u;  // huge below 1
    if (__builtin_expect(skip >= __atomic_load_n(&s->plainCount, __ATOMIC_RELAXED), 0)) return false;
    byte = static_cast<unsigned char>(s->text[skip]);
    return true;
}

// The text at the code-point position of argument 1 in argument 0, the
// general way.
const char* CharacterAt(const ScriptValue* args) {
    const char* text = TextArg(args, 0);
    const char* end = TextEnd(args, 0, text);
    const int64_t skip = SkipOf(ArgWhole(args, 1));
    // Counted through the character itself, so asking for it again takes the
    // counted way.
    return Seek(RecordOf(args, 0, text), text, end, skip,
                PlainPrefix(args, 0, text, end, skip < INT64_MAX ? skip + 1 : skip));
}

[[gnu::noinline]] void CharAtGeneral(ScriptValue& result, const ScriptValue* args) {
    const char* at = CharacterAt(args);
    // Any plain character, or nothing past the end: a shared record.
    const auto lead = static_cast<unsigned char>(*at);
    if (lead < 0x80u) {
        result.AdoptString(SharedString_Ascii(lead));
        return;
    }
    SetBytes(result, at, static_cast<size_t>(UTF8_SequenceLength(at)));
}

[[gnu::noinline]] void OrdAtGeneral(ScriptValue& result, const ScriptValue* args) {
    const char* at = CharacterAt(args);
    if (UTF8_SequenceLength(at) == 0) {
        result.SetReal(-1.0);
        return;
    }
    result.SetReal(static_cast<double>(UTF8_DecodeChar(at)));
}

}  // namespace

BUILTIN_STRING(F_String) {
    (void)self, (void)other, (void)argc;
    SetOwnedText(result, ScriptValue_ToNewText(args[0], 64));
}

// The output area of string_format.
constexpr size_t kFormatArea = 255;

BUILTIN_STRING(F_StringFormat) {
    (void)self, (void)other, (void)argc;
    if (args[0].Kind() == kKindString) {
        const char* text = ScriptValue_StringOrEmpty(args[0]);
        SetBytes(result, text, std::strlen(text));
        return;
    }
    const double x = Arg_GetReal(args, 0);
    const int64_t tot = ArgWhole(args, 1);
    const int64_t dec = ArgWhole(args, 2);
    const int64_t decimals = dec > 0 ? dec : 0;
    const int64_t width = (tot > 0 ? tot : 0) + decimals + (decimals >= 1 ? 1 : 0);
    // A double has at most 1074 decimals of its own: past that every digit is
    // a 0 and no rounding reaches back, so the digits are printed up to there
    // and the rest are zeros counted, not printed. Printing goes through
    // to_chars so the process locale never changes the decimal point.
    constexpr int64_t kExactDecimals = 1100;
    const int64_t printed = decimals < kExactDecimals ? decimals : kExactDecimals;
    char digits[1536];
    const auto r = std::to_chars(digits, digits + sizeof digits, x, std::chars_format::fixed, static_cast<int>(printed));
    const size_t digitCount = r.ec == std::errc() ? static_cast<size_t>(r.ptr - digits) : 0;
    const int64_t zeros = decimals - printed;
    const int64_t full = static_cast<int64_t>(digitCount) + zeros;
    const int64_t padding = width > full ? width - full : 0;
    // The whole text would be padding, digits, zeros; only its first 255
    // characters fit the output area.
    char area[kFormatArea + 1];
    size_t n = 0;
    for (int64_t i = 0; i < padding && n < kFormatArea; ++i) area[n++] = ' ';
    for (size_t i = 0; i < digitCount && n < kFormatArea; ++i) area[n++] = digits[i];
    for (int64_t i = 0; i < zeros && n < kFormatArea; ++i) area[n++] = '0';
    SetBytes(result, area, n);
}

BUILTIN_STRING(F_Chr) {
    (void)self, (void)other, (void)argc;
    SetCodePoint(result, static_cast<uint32_t>(Arg_GetInt32(args, 0)));
}

BUILTIN_STRING(F_AnsiChar) {
    (void)self, (void)other, (void)argc;
    const char byte = static_cast<char>(Arg_GetInt32(args, 0) & 0xFF);
    SetBytes(result, &byte, byte != 0 ? 1 : 0);
}

BUILTIN_STRING(F_Ord) {
    (void)self, (void)other, (void)argc;
    const char* text = Arg_GetString(args, 0);
    result.SetReal(static_cast<double>(UTF8_DecodeChar(text)));
}

BUILTIN_STRING(F_StringLength) {
    (void)self, (void)other, (void)argc;
    const char* text = TextArg(args, 0);
    // A record keeps its count, so a loop bounded by the length counts once.
    SharedString* record = RecordOf(args, 0, text);
    if (record)
        if (const uint32_t kept = __atomic_load_n(&record->codePoints, __ATOMIC_RELAXED)) {
            result.SetReal(static_cast<double>(kept - 1));
            return;
        }
    // A plain ASCII start counts a character a byte; the rest is walked, from
    // where the record's last walk ended when that lies further on.
    int64_t counted = PlainPrefix(args, 0, text, TextEnd(args, 0, text), INT64_MAX);
    const char* from = text + counted;
    if (record) {
        const SharedStringPlace walked = SharedString_Walk(record);
        if (walked.codePoints > counted) {
            counted = walked.codePoints;
            from = text + walked.bytes;
        }
    }
    const int64_t length = counted + UTF8_Length(from);
    if (record && length < INT32_MAX)
        __atomic_store_n(&record->codePoints, static_cast<uint32_t>(length + 1), __ATOMIC_RELAXED);
    result.SetReal(static_cast<double>(length));
}

BUILTIN_STRING(F_StringPos) {
    (void)self, (void)other, (void)argc;
    const char* sub = Arg_GetString(args, 0);
    const char* text = Arg_GetString(args, 1);
    result.SetReal(static_cast<double>(UTF8_IndexOf(sub, text) + 1));
}

BUILTIN_STRING(F_StringCopy) {
    (void)self, (void)other, (void)argc;
    const char* text = TextArg(args, 0);
    const char* end = TextEnd(args, 0, text);
    const int64_t position = ArgWhole(args, 1);
    const int64_t count = ArgWhole(args, 2);
    // Where the text before the part is plain ASCII (or the text ends there),
    // the position is a byte offset: a text already counted costs no scan.
    const int64_t skip = SkipOf(position);
    const int64_t plain = PlainPrefix(args, 0, text, end, skip);
    SharedString* const walked = RecordOf(args, 0, text);
    const char* from = Seek(walked, text, end, skip, plain);
    const bool shareable = from == text && args[0].Kind() == kKindString && args[0].str && args[0].str->text == text;
    // A part of plain ASCII is as many bytes as characters: it is copied and
    // checked in one pass (a part inside the counted start needs no check),
    // and walked only when the check fails. (A part that may be the whole
    // text is walked: then it is shared, not copied.)
    const int64_t rest = end - from;
    const int64_t bytes = count <= 0 ? 0 : count < rest ? count : rest;
    if (from != end && !(shareable && bytes == rest) && bytes < INT32_MAX) {
        if (SharedString* part = SharedString::CreateWithText(static_cast<int32_t>(bytes))) {
            const bool counted = (from - text) + bytes <= plain;
            if (counted) std::memcpy(part->text, from, static_cast<size_t>(bytes));
            if (counted || UTF8_CopyPlain(part->text, from, bytes)) {
                part->plainCount = static_cast<uint32_t>(bytes);  // counted on the way
                // The text is then known plain through the part's end.
                if (!counted && from - text <= plain && walked) KeepPlain(walked, (from - text) + bytes);
                result.AdoptString(part);
                return;
            }
            part->Release();
        }
    }
    // The part's end, kept as the record's last walk: the next part in a
    // loop over the text starts there.
    const char* to = count <= 0 ? from : walked ? Seek(walked, text, end, skip + count, plain) : UTF8_Skip(from, end, count);
    // The whole text: the same record, shared.
    if (shareable && to == end) {
        result.Assign(args[0]);
        return;
    }
    SetBytes(result, from, static_cast<size_t>(to - from));
}

BUILTIN_STRING(F_StringCharAt) {
    (void)self, (void)other, (void)argc;
    // A plain character: a shared record, no allocation (and, with nothing
    // to release first, no call).
    unsigned char byte;
    if (__builtin_expect(!result.IsReleasable() && CountedPlainByte(args, byte), 1)) {
        result.AdoptString(SharedString_Ascii(byte));
        return;
    }
    CharAtGeneral(result, args);
}

BUILTIN_STRING(F_StringOrdAt) {
    (void)self, (void)other, (void)argc;
    unsigned char byte;
    if (__builtin_expect(!result.IsReleasable() && CountedPlainByte(args, byte), 1)) {
        result.SetReal(static_cast<double>(byte));
        return;
    }
    OrdAtGeneral(result, args);
}

BUILTIN_STRING(F_StringByteLength) {
    (void)self, (void)other, (void)argc;
    result.SetReal(static_cast<double>(std::strlen(Arg_GetString(args, 0))));
}

BUILTIN_STRING(F_StringByteAt) {
    (void)self, (void)other, (void)argc;
    const char* text = Arg_GetString(args, 0);
    const int64_t length = static_cast<int64_t>(std::strlen(text));
    int64_t position = ArgWhole(args, 1);
    if (length == 0) {
        result.SetReal(0.0);
        return;
    }
    if (position < 1) position = 1;
    if (position > length) position = length;
    result.SetReal(static_cast<double>(static_cast<unsigned char>(text[position - 1])));
}

BUILTIN_STRING(F_StringSetByteAt) {
    (void)self, (void)other, (void)argc;
    const char* text = Arg_GetString(args, 0);
    const int64_t index = ArgWhole(args, 1) - 1;
    const int32_t byte = Arg_GetInt32(args, 2);
    const size_t length = std::strlen(text);
    char* copy = NewBytes(text, length);
    if (index < 0 || index >= static_cast<int64_t>(length))
        Error_Report("string_set_byte_at : index beyond end of string", false);
    else
        copy[index] = static_cast<char>(byte & 0xFF);
    SetOwnedText(result, copy);  // a 0 byte ends the text there
}

BUILTIN_STRING(F_StringDelete) {
    (void)self, (void)other, (void)argc;
    const char* text = TextArg(args, 0);
    const char* end = TextEnd(args, 0, text);
    const int64_t position = ArgWhole(args, 1);
    const int64_t count = ArgWhole(args, 2);
    const size_t length = static_cast<size_t>(end - text);
    if (position < 1 || count <= 0) {
        SetBytes(result, text, length);
        return;
    }
    // Within the plain ASCII start, positions are byte offsets: a counted
    // text costs no scan at all, and a text counted whole is known plain.
    const int64_t skip = position - 1;
    const int64_t plain = PlainPrefix(args, 0, text, end, skip + count);
    SharedString* const walked = RecordOf(args, 0, text);
    const char* from = Seek(walked, text, end, skip, plain);
    if (UTF8_SequenceLength(from) == 0) {
        SetBytes(result, text, length);
        return;
    }
    const char* to = walked                   ? Seek(walked, text, end, skip + count, plain)
                     : skip + count <= plain ? from + count
                                             : SkipCharacters(from, end, count);
    const size_t head = static_cast<size_t>(from - text);
    const size_t tail = static_cast<size_t>(end - to);
    if (SharedString* kept = NewResult(head + tail)) {
        std::memcpy(kept->text, text, head);
        if (CopyTail(kept->text + head, to, tail, plain == static_cast<int64_t>(length) ? 1 : head <= size_t(plain) ? 0 : -1)) {
            // What is left of a plain text is plain; and the text was plain
            // throughout when the cut lay inside its counted start.
            kept->plainCount = static_cast<uint32_t>(head + tail);
            if (to - text <= plain && walked) KeepPlain(walked, static_cast<int64_t>(length));
        }
        result.AdoptString(kept);
        return;
    }
    char* block = static_cast<char*>(MM_ALLOC(head + tail + 1, false));
    std::memcpy(block, text, head);
    std::memcpy(block + head, to, tail);
    block[head + tail] = '\0';
    SetOwnedText(result, block, head + tail);
}

BUILTIN_STRING(F_StringInsert) {
    (void)self, (void)other, (void)argc;
    const char* sub = TextArg(args, 0);
    const char* subEnd = TextEnd(args, 0, sub);
    const char* text = TextArg(args, 1);
    const char* end = TextEnd(args, 1, text);
    const int64_t skip = SkipOf(ArgWhole(args, 2));
    const int64_t plain = PlainPrefix(args, 1, text, end, skip);
    const char* at = Seek(RecordOf(args, 1, text), text, end, skip, plain);
    const size_t head = static_cast<size_t>(at - text);
    const size_t middle = static_cast<size_t>(subEnd - sub);
    const size_t tail = static_cast<size_t>(end - at);
    if (SharedString* joined = NewResult(head + middle + tail)) {
        std::memcpy(joined->text, text, head);
        std::memcpy(joined->text + head, sub, middle);
        // A plain text with a plain part put in stays plain.
        const auto subBytes = static_cast<int64_t>(middle);
        const bool plainBefore = head <= size_t(plain) && UTF8_AsciiPrefix(sub, subEnd, subBytes) == subBytes;
        if (CopyTail(joined->text + head + middle, at, tail, !plainBefore ? -1 : plain == end - text ? 1 : 0)) {
            joined->plainCount = static_cast<uint32_t>(head + middle + tail);
            if (SharedString* record = RecordOf(args, 1, text)) KeepPlain(record, end - text);
        }
        result.AdoptString(joined);
        return;
    }
    char* block = static_cast<char*>(MM_ALLOC(head + middle + tail + 1, false));
    std::memcpy(block, text, head);
    std::memcpy(block + head, sub, middle);
    std::memcpy(block + head + middle, at, tail);
    block[head + middle + tail] = '\0';
    SetOwnedText(result, block, head + middle + tail);
}

BUILTIN_STRING(F_StringLower) {
    (void)self, (void)other, (void)argc;
    MapCase<true>(result, Arg_GetString(args, 0));
}

BUILTIN_STRING(F_StringUpper) {
    (void)self, (void)other, (void)argc;
    MapCase<false>(result, Arg_GetString(args, 0));
}

BUILTIN_STRING(F_StringRepeat) {
    (void)self, (void)other, (void)argc;
    const char* text = Arg_GetString(args, 0);
    const int64_t count = ArgWhole(args, 1);
    const uint64_t unit = std::strlen(text);
    if (count < 1 || unit == 0) {
        SetEmpty(result);
        return;
    }
    // The size in 64 bits: a string's length is a 32-bit count, so a longer
    // result is refused rather than wrapped.
    if (static_cast<uint64_t>(count) > static_cast<uint64_t>(INT32_MAX) / unit) {
        Error_Runtime("unable to repeat a string of %llu bytes %lld times: the result is too long",
                      static_cast<unsigned long long>(unit), static_cast<long long>(count));
        SetEmpty(result);
        return;
    }
    const size_t total = static_cast<size_t>(unit * static_cast<uint64_t>(count));
    SetOwnedText(result, String_NewRepeated(text, unit, total), total);
}

BUILTIN_STRING(F_StringLetters) {
    (void)self, (void)other, (void)argc;
    Filter(result, Arg_GetString(args, 0), IsLetter);
}

BUILTIN_STRING(F_StringDigits) {
    (void)self, (void)other, (void)argc;
    Filter(result, Arg_GetString(args, 0), IsDigit);
}

BUILTIN_STRING(F_StringLettersDigits) {
    (void)self, (void)other, (void)argc;
    Filter(result, Arg_GetString(args, 0), [](uint32_t c) { return IsLetter(c) || IsDigit(c); });
}

BUILTIN_STRING(F_StringReplace) {
    (void)self, (void)other, (void)argc;
    const char* text = Arg_GetString(args, 0);
    const char* sub = Arg_GetString(args, 1);
    const char* replacement = Arg_GetString(args, 2);
    SetOwnedText(result, UTF8_Replace(text, sub, replacement, false));
}

BUILTIN_STRING(F_StringReplaceAll) {
    (void)self, (void)other, (void)argc;
    const char* text = Arg_GetString(args, 0);
    const char* sub = Arg_GetString(args, 1);
    const char* replacement = Arg_GetString(args, 2);
    SetOwnedText(result, UTF8_Replace(text, sub, replacement, true));
}

BUILTIN_STRING(F_StringCount) {
    (void)self, (void)other, (void)argc;
    const char* sub = Arg_GetString(args, 0);
    const char* text = Arg_GetString(args, 1);
    const int32_t subLength = UTF8_Length(sub);
    int64_t count = 0;
    if (subLength > 0) {
        // A plain ASCII needle over the text's plain ASCII start: a byte-wise
        // search from every hit finds the same starts as the walk, and no
        // match runs past that start (its bytes would be plain too).
        const size_t subBytes = std::strlen(sub);
        if (static_cast<size_t>(subLength) == subBytes &&
            UTF8_AsciiPrefix(sub, sub + subBytes, subLength) == subLength) {
            const char* plainEnd = text + UTF8_AsciiPrefix(text, TextEnd(args, 1, text), INT64_MAX);
            for (const char* p = text;
                 (p = static_cast<const char*>(memmem(p, static_cast<size_t>(plainEnd - p), sub, subBytes))) != nullptr;
                 ++p)
                ++count;
            text = plainEnd;
        }
        const char* probe = sub;
        const uint32_t first = UTF8_DecodeChar(probe);
        // Every start position is tried, so matches may overlap.
        for (int length; (length = UTF8_SequenceLength(text)) != 0; text += length) {
            const char* cursor = text;
            if (UTF8_DecodeChar(cursor) == first && UTF8_CompareN(text, sub, subLength) == 0) ++count;
        }
    }
    result.SetReal(static_cast<double>(count));
}

BUILTIN_STRING(F_StringHashToNewline) {
    (void)self, (void)other, (void)argc;
    // Any other kind is first rendered as `string` renders it.
    char* rendered = args[0].Kind() == kKindString ? nullptr : ScriptValue_ToNewText(args[0], 64);
    const char* text = rendered ? rendered : ScriptValue_StringOrEmpty(args[0]);
    GrowBuffer out;
    bool afterBackslash = false;
    for (int length; (length = UTF8_SequenceLength(text)) != 0; text += length) {
        if (*text == '#' && !afterBackslash)
            GrowBuffer_Append(out, "\r\n", 2);
        else
            GrowBuffer_Append(out, text, static_cast<size_t>(length));
        afterBackslash = *text == '\\';
    }
    MM_FREE(rendered);
    const size_t n = out.length;
    SetOwnedText(result, GrowBuffer_Release(out), n);
}

}  // namespace stringbuiltins
