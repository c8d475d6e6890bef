// Base64 (RFC 4648): the "A-Za-z0-9+/" alphabet with "=" padding. Decoding
// stops at "=", at the end of the text or at the first character outside the
// alphabet, so hostile text only ends the data early.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes the encoder writes for length input bytes, the terminating NUL included.
inline size_t Base64_EncodedSize(size_t length) { return (length + 2) / 3 * 4 + 1; }
// Writes four characters per three bytes (the last group padded) and a NUL.
// `out` holds Base64_EncodedSize(length) bytes. Returns the text length.
size_t Base64_Encode(const void* data, size_t length, char* out);
// Decodes the text (at most textLength characters of it); never writes more
// than outSize bytes and NUL-terminates when room is left. Returns the number
// of bytes decoded.
size_t Base64_Decode(const char* text, uint8_t* out, size_t outSize, size_t textLength = SIZE_MAX);
// The bytes the text decodes to: 3 × full groups + the bytes of the last
// partial group (2 characters: 1, 3 characters: 2, a lone one: none).
size_t Base64_DecodedLength(const char* text, size_t textLength = SIZE_MAX);
