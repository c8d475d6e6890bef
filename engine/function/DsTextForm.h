// The data-structure text form: the upper-case hex rendering of a
// little-endian byte stream that ds_*_write produces and ds_*_read takes back
// (saved in the game's save file). Value writer and reader, the per-kind
// tags, the guarded count reader, and the old colon form of maps.
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"
#include "engine/io/ByteStream.h"

// Tags: the one each writer emits, and the older one its reader also takes.
inline constexpr int32_t kDsTagStack = 102, kDsTagStackOld = 101;
inline constexpr int32_t kDsTagQueue = 202, kDsTagQueueOld = 201;
inline constexpr int32_t kDsTagList = 302, kDsTagListOld = 301;
inline constexpr int32_t kDsTagMap = 402, kDsTagMapOld = 401;
inline constexpr int32_t kDsTagPriority = 502, kDsTagPriorityOld = 501;
inline constexpr int32_t kDsTagGrid = 602, kDsTagGridOld = 601;

// How DsValue_Read reads a value.
enum DsReadMode : int32_t {
    // Current tags: every kind with its own payload; unsupported kinds read
    // as undefined (with a console line).
    kDsReadCurrent = 0,
    // The legacy flag of the read built-ins: every value is an int32 kind, a
    // double and a string, and becomes a string holding that string.
    kDsReadLegacy = 1,
    // Older tags: only numbers, strings and arrays carry a payload; any other
    // kind keeps its number with a zero payload.
    kDsReadOld = 2,
};

// Appends one value: its kind (low 24 bits; marks are never written) and its
// payload. Kinds without a stored form print "Attempting to WriteValue for
// unsupported type %d\n" on the debug console and write no payload. False
// when the value could not be stored whole: a string longer than its 32-bit
// length can count (said on the debug console), or memory ran out. The
// stream then holds a partial value, and no text may be made of it.
bool DsValue_Write(ByteStream& stream, const ScriptValue& value);

// Releases what the slot holds, then reads one value into it. Never reads
// past the stream: fields that are missing read as 0.
void DsValue_Read(ScriptValue& slot, ByteStream& stream, int32_t mode);

// The fewest bytes one value takes in the given mode (bounds counts read from
// untrusted texts).
inline int32_t DsValue_MinBytes(int32_t mode) { return mode == kDsReadLegacy ? 16 : 4; }

// ---------------------------------------------------------------------------
// Writing a structure

// Starts a text: a fresh stream with the tag written.
void DsText_BeginWrite(ByteStream& stream, int32_t tag);
// Ends it: the stream as a new memory-manager hex text (the caller frees it;
// null only when memory runs out).
char* DsText_FinishWrite(ByteStream& stream);
// A write built-in's result: the text (which it frees), or the empty string,
// which every reader refuses, for a write that made none.
void DsText_SetResult(ScriptValue& result, char* text);

// ---------------------------------------------------------------------------
// Reading a structure

// Decodes the hex text into the stream and reads the tag. Returns the read
// mode for the tag: kDsReadCurrent for currentTag, kDsReadOld for oldTag
// (kDsReadLegacy instead of either when legacy is set), or -1 when the text is
// null or carries another tag (the structure must then stay as it is).
int32_t DsText_BeginRead(ByteStream& stream, const char* text, int32_t currentTag, int32_t oldTag, bool legacy);

// Reads a count and clamps it to what the bytes left can fill, at
// minBytesEach bytes per item: a negative count reads as 0, a count larger
// than the data as the largest that fits. Storage sized from it therefore
// never exceeds the text's own size.
int32_t DsText_ReadCount(ByteStream& stream, int32_t minBytesEach);

// Bytes left after the read position (0 at or past the end).
int64_t DsText_Remaining(const ByteStream& stream);

// Whether the rest of a text read from `stream` (past its tag) reads whole as
// a count and that many values, each with its kind and whole payload, ending
// where the text ends: a count that is negative or more than the bytes hold,
// a length that runs past the end, a kind the reader cannot read back (mode
// kDsReadCurrent), arrays nested deeper than the reader reads, or bytes left
// over are not. The readers themselves take what they can of such a text.
bool DsText_CountedValuesWhole(ByteStream& stream, int32_t mode);

// ---------------------------------------------------------------------------
// Old colon form of maps: "d:key:value[:d:key:value...]"

// True when the text is in the colon form (at least two characters, the second ":").
bool DsText_IsColonForm(const char* text);
// Hands each entry of a colon-form text to add (key and value are temporary
// values the callee copies). The fields are read without ever passing the
// end of the text or the 8 bytes of a double.
void DsText_ReadColonForm(const char* text, void (*add)(const ScriptValue& key, const ScriptValue& value, void* context),
                          void* context);
// A number field: hex digit pairs filling the double from its most
// significant byte down (at most 8 pairs are taken; missing bytes are 0).
// Reads from *cursor up to the field's end and leaves *cursor at that end.
double DsMap_ReadColonHexReal(const char** cursor);
// A text field: hex digit pairs, one byte each. Returns a new memory-manager
// text (the caller frees it) and leaves *cursor at the field's end.
char* DsMap_ReadColonHexText(const char** cursor);
