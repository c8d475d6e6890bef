// Small shared helpers: the legacy "#" line convention, in-place UTF-8
// deletion and counting, and a few number and process helpers.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Text helpers

// Set from the data file's header (major version above 1); while set, "#" is
// an ordinary character.
void Support_SetMajorVersionSwitch(bool on);
bool Support_GetMajorVersionSwitch();

// Turns "#" into a line feed and "\#" into "#", in place. Returns the number
// of UTF-8 characters in the result (or in the unchanged text while the
// major-version switch is set). A null text counts 0.
int String_HashToNewline(char* text);

// Deletes count characters from the 1-based character position, in place.
// The holder owns a writable, NUL-terminated memory-manager block: string
// values are shared, so callers delete from their own copy, never from a
// value's text. Nothing happens for a null or empty text, count <= 0, or a
// position outside 1 to the character count; count is cut at the text's end.
void String_DeleteUTF8(char** holder, int64_t position, int64_t count);

// Number of UTF-8 characters up to the terminator. A byte that does not start
// a well-formed sequence counts as one character.
int64_t String_CountUTF8(const char* text);

// ---------------------------------------------------------------------------
// Numbers and process

// Smallest power of two >= n; 0 gives 0, and so does n above 2^31 (no 32-bit answer).
uint32_t NextPowerOfTwo(uint32_t n);

// The median built-in's sort order: 0 when a - b is 0, -1 when negative, else 1,
// so any comparison involving NaN gives 1. Not a strict weak order when NaN is
// present: sort with a comparison sort that tolerates that (qsort), not std::sort.
int Median_Compare(double a, double b);
int Median_CompareQsort(const void* a, const void* b);  // over doubles

// The environment variable's value as a new memory-manager block (the caller
// frees it), or null when it is not set.
char* Env_GetVariableUTF8(const char* name);

// Always false: vertex-buffer copies ask it before an optional conversion.
bool Stub_ReturnFalse();
