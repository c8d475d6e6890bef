// The checksums and digests the engine computes itself: a CRC-32 register for
// map-key hashing and packet checks, MD5 (RFC 1321) and SHA-1 (FIPS 180-1,
// with the RFC 3174 context and error rules) for the digest built-ins, the
// secure map save and the WebSocket handshake.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// CRC-32 (polynomial 0xEDB88320, the IEEE 802.3 / zlib table)

// Marks the table ready. The table itself is built at compile time, so the
// CRC functions work before this is called and from any thread.
void CRC32_InitTable();
bool CRC32_TableReady();
const uint32_t* CRC32_Table();  // the 256 entries

// The register starts at 0xFFFFFFFF and is returned without the final
// inversion: the bitwise complement of the standard CRC-32. The empty input,
// null bytes and a null text give 0xFFFFFFFF.
uint32_t CRC32_Bytes(const void* bytes, size_t length);
uint32_t CRC32_Text(const char* text);  // the bytes up to the terminator

// ---------------------------------------------------------------------------
// MD5

struct MD5Context {
    uint32_t bitCount[2];   // message length in bits modulo 2^64, low word first
    uint32_t state[4];      // A, B, C, D
    uint8_t input[64];      // the block being filled
    uint8_t digest[16];     // the result, after MD5Final
};

void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const void* bytes, size_t length);
// Pads, appends the bit count and stores the state little-endian in digest.
void MD5Final(MD5Context* context);

// ---------------------------------------------------------------------------
// SHA-1

struct SHA1Context {
    uint32_t intermediateHash[5];  // H0 to H4; the result after Sha1_Finish
    uint32_t lengthLow;            // message length in bits
    uint32_t lengthHigh;
    uint8_t messageBlock[64];
    int32_t messageBlockIndex;
    int32_t computed;
    int32_t corrupted;
};

void Sha1_Reset(SHA1Context* context);
// A length of 0 does nothing. A context that is already computed or corrupted
// becomes corrupted and takes nothing; a message of 2^64 bits or more
// corrupts it and the rest of the bytes are dropped.
void Sha1_AddBytes(SHA1Context* context, const void* bytes, size_t length);
// False when corrupted (or null). The first call pads the message and marks
// the context computed; H0 to H4 then hold the digest.
bool Sha1_Finish(SHA1Context* context);
