// The UTF-8 toolkit the string built-ins and other modules share: one code
// point decoded or encoded, lengths, bounded and case-blind comparison,
// search, substring and replacement, plus a growable text buffer and the
// value-to-text helpers. Texts are NUL-terminated UTF-8; positions and counts
// are in code points unless a name says bytes.
//
// Decoding follows the lead byte without validating the rest: below 0x80 one
// byte; 11110xxx four; else bit 0x20 set three; else two. A sequence that the
// terminating NUL cuts short ends the text there, so no helper ever reads past
// the terminator, whatever the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/code/ScriptValue.h"

// ---------------------------------------------------------------------------
// One code point.

// Decodes the code point at cursor and moves the cursor past it. At the NUL,
// or at a sequence the NUL cuts short, it gives 0 and leaves the cursor on
// the NUL.
uint32_t UTF8_DecodeChar(const char*& cursor);
// Writes the code point (1 to 4 bytes, not range-checked, no terminator) and
// moves the cursor past it.
void UTF8_EncodeChar(char*& cursor, uint32_t codePoint);
// Bytes of the code point at p; 0 at the end of the text (the NUL, or a
// sequence the NUL cuts short).
int UTF8_SequenceLength(const char* p);
// Bytes UTF8_EncodeChar writes for the code point.
inline int UTF8_EncodedSize(uint32_t codePoint) {
    return codePoint < 0x80u ? 1 : codePoint < 0x800u ? 2 : codePoint < 0x10000u ? 3 : 4;
}

// ---------------------------------------------------------------------------
// Measuring, comparing, searching. A null text counts as empty.

// Code points before the NUL.
int32_t UTF8_Length(const char* text);
// The position n code points on, clipped at the end of the text (the NUL,
// or the start of a sequence the NUL cuts short); n <= 0 gives text.
const char* UTF8_Skip(const char* text, int64_t n);
// The same, for a text whose bytes up to end (at most its NUL) are known to
// be readable: plain ASCII runs there are passed eight bytes at a time.
const char* UTF8_Skip(const char* text, const char* end, int64_t n);
// UTF8_Skip's walk, telling how many code points it passed (n, or fewer
// where the text ends first) and clearing wellFormed when any of them is not
// a well-formed sequence (a lead byte 110xxxxx, 1110xxxx or 11110xxx followed
// by as many continuation bytes 10xxxxxx as it asks for); wellFormed is left
// as it was otherwise.
const char* UTF8_SkipCounting(const char* text, const char* end, int64_t n, int64_t& passed, bool& wellFormed);
// The position n code points before text, a character boundary after at
// least n well-formed sequences (so every step back over continuation bytes
// lands on the lead byte the walk forward met).
const char* UTF8_SkipBackWellFormed(const char* text, int64_t n);
// How many of the first bytes of text, at most limit and none at or past
// end, are plain ASCII characters (1 to 127): each is one code point, so
// below that count a code-point position is a byte offset.
int64_t UTF8_AsciiPrefix(const char* text, const char* end, int64_t limit);
// Copies n bytes from text to out (which do not overlap) and tells whether
// all of them are plain ASCII characters (1 to 127); when not, out holds an
// unspecified part of them. One pass where a scan and a copy would take two.
bool UTF8_CopyPlain(char* out, const char* text, int64_t n);
// The block forms the scanners above take, so that tests hold each form to
// the same results: 2 the widest the processor has (32-byte loads where it
// has AVX2), 1 16-byte loads at most, 0 none (eight bytes a word and single
// bytes). Returns the forms in use before; a start takes 2.
int UTF8_SetBlockForms(int forms);
// Compares up to n code points: 0 when n of them match, else the difference
// of the first differing code points (a text that ends first differs).
int UTF8_CompareN(const char* text, const char* other, int32_t n);
// Compares code point by code point after lower-casing both (the user's
// locale), until one text ends or they differ; the difference of the code
// points (not lower-cased) where it stopped.
int UTF8_CompareNoCase(const char* text, const char* other);
// Code-point index from 0 of the first match of needle in text; -1 when
// absent or when either is empty or null.
int32_t UTF8_IndexOf(const char* needle, const char* text);
// The first match of needle in text, or null (null too for an empty needle).
const char* UTF8_FindString(const char* text, const char* needle);
// The last code point equal to c1 or c2, scanning back from the terminator;
// null when there is none.
const char* UTF8_FindLastOf(const char* text, uint32_t c1, uint32_t c2);

// ---------------------------------------------------------------------------
// New texts, in memory-manager blocks the caller frees with MM_FREE.

// The n code points from code-point index start (from 0), clipped at the
// end; "" when start is not below the length or n <= 0.
char* UTF8_Substring(const char* text, int32_t start, int32_t n);
// text with the first occurrence of sub (every one, left to right without
// overlap and without re-scanning what was put in, when all is set) replaced
// by replacement. An empty sub is never found.
char* UTF8_Replace(const char* text, const char* sub, const char* replacement, bool all);
// Replaces the block *text (a memory-manager block or null) by a new one
// holding it followed by tail.
void CString_Append(char*& text, const char* tail);

// ---------------------------------------------------------------------------
// Growable text buffer: a memory-manager block, NUL-terminated once anything
// was written through GrowBuffer_Append.

struct GrowBuffer {
    char* data = nullptr;
    size_t capacity = 0;
    size_t length = 0;  // bytes used, terminator not included
};

// Makes room for n more bytes and their terminator: when capacity - length - 1
// < n the block becomes 3/2 of its capacity (3/2 of n when empty), raised to
// 3/2 of (length + n) and to at least length + n + 1 when still short. The
// contents are kept. Returns the write position (data + length).
char* GrowBuffer_Reserve(GrowBuffer& buffer, size_t n);
// Appends n bytes and terminates.
void GrowBuffer_Append(GrowBuffer& buffer, const char* bytes, size_t n);
// Appends one code point and terminates.
void GrowBuffer_AppendChar(GrowBuffer& buffer, uint32_t codePoint);
// Hands the block to the caller (an empty text when nothing was written) and
// leaves the buffer empty.
char* GrowBuffer_Release(GrowBuffer& buffer);
void GrowBuffer_Free(GrowBuffer& buffer);

// ---------------------------------------------------------------------------
// Values as text.

// The text of the value's string record when it is a string holding one; the
// empty text for every other value. Nothing is copied.
inline const char* ScriptValue_StringOrEmpty(const ScriptValue& value) {
    const char* text = value.GetStringText();
    return text ? text : "";
}

// The value's text form (as ScriptValue_ToText renders it) in a new
// memory-manager block: rendered into a block of initialCapacity bytes (grown
// as needed), then cut to the text's length plus one. The caller frees it
// with MM_FREE.
char* ScriptValue_ToNewText(const ScriptValue& value, size_t initialCapacity);
