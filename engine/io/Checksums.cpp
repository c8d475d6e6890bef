// CRC-32 register, MD5 and SHA-1.
#include "engine/io/Checksums.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------
// CRC-32

constexpr std::array<uint32_t, 256> BuildCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        // Shifts out one bit per turn, low bit first, and folds the polynomial in whenever a 1
        // leaves. For i = 128, seven plain shifts bring the bit down to 1 and the eighth turn
        // yields 0xEDB88320, so that is entry 128.
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = BuildCrcTable();
// Two entries are compared during compilation, so a slip in the polynomial or the shift direction
// stops the build instead of changing checksums.
static_assert(kCrcTable[1] == 0x77073096u && kCrcTable[255] == 0x2D02EF8Du, "standard CRC-32 table");

// Only a flag for callers that ask: CRC32_Bytes and CRC32_Table use the constant table without
// looking at it.
std::atomic<bool> g_crcReady{false};

// ---------------------------------------------------------------------------
// Shared helpers

constexpr uint32_t Rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

// Reads byte by byte, so neither the host's byte order nor the pointer's alignment matters: 01 02
// 03 04 gives 0x04030201. The casts come before the shifts because a plain byte would be promoted
// to a signed int, which a shift by 24 can overflow.
uint32_t LoadLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void StoreLE32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// ---------------------------------------------------------------------------
// MD5 block step

constexpr uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
// The same bit choice as F with z as the selector: where z has a 1 the result takes x, elsewhere
// y.
constexpr uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
constexpr uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
constexpr uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// One MD5 operation: a is both input and result, and the sums wrap modulo 2^32 as the algorithm
// requires. The shift s must stay within 1 to 31, because Rotl also shifts by 32 - s.
template <uint32_t (*Fn)(uint32_t, uint32_t, uint32_t)>
void Md5Step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t) {
    a = b + Rotl(a + Fn(b, c, d) + x + t, s);
}

// Folds one 64-byte block into the running state. The rounds work on copies of the four words,
// since the old state is needed again at the end.
void Md5Transform(uint32_t state[4], const uint8_t block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLE32(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    // Round 1
    Md5Step<F>(a, b, c, d, x[0], 7, 0xd76aa478);
    // The variables change places from step to step, so each step overwrites a different one (a,
    // d, c, b) and after four steps the order is back at the start. Round 1 takes the words in
    // sequence.
    Md5Step<F>(d, a, b, c, x[1], 12, 0xe8c7b756);
    Md5Step<F>(c, d, a, b, x[2], 17, 0x242070db);
    Md5Step<F>(b, c, d, a, x[3], 22, 0xc1bdceee);
    Md5Step<F>(a, b, c, d, x[4], 7, 0xf57c0faf);
    Md5Step<F>(d, a, b, c, x[5], 12, 0x4787c62a);
    Md5Step<F>(c, d, a, b, x[6], 17, 0xa8304613);
    Md5Step<F>(b, c, d, a, x[7], 22, 0xfd469501);
    Md5Step<F>(a, b, c, d, x[8], 7, 0x698098d8);
    Md5Step<F>(d, a, b, c, x[9], 12, 0x8b44f7af);
    Md5Step<F>(c, d, a, b, x[10], 17, 0xffff5bb1);
    Md5Step<F>(b, c, d, a, x[11], 22, 0x895cd7be);
    Md5Step<F>(a, b, c, d, x[12], 7, 0x6b901122);
    Md5Step<F>(d, a, b, c, x[13], 12, 0xfd987193);
    Md5Step<F>(c, d, a, b, x[14], 17, 0xa679438e);
    Md5Step<F>(b, c, d, a, x[15], 22, 0x49b40821);

    // Round 2
    Md5Step<G>(a, b, c, d, x[1], 5, 0xf61e2562);
    // Round 2 takes word (1 + 5i) mod 16 in step i: 1, 6, 11, 0, 5 and so on.
    Md5Step<G>(d, a, b, c, x[6], 9, 0xc040b340);
    Md5Step<G>(c, d, a, b, x[11], 14, 0x265e5a51);
    Md5Step<G>(b, c, d, a, x[0], 20, 0xe9b6c7aa);
    Md5Step<G>(a, b, c, d, x[5], 5, 0xd62f105d);
    Md5Step<G>(d, a, b, c, x[10], 9, 0x02441453);
    Md5Step<G>(c, d, a, b, x[15], 14, 0xd8a1e681);
    Md5Step<G>(b, c, d, a, x[4], 20, 0xe7d3fbc8);
    Md5Step<G>(a, b, c, d, x[9], 5, 0x21e1cde6);
    Md5Step<G>(d, a, b, c, x[14], 9, 0xc33707d6);
    Md5Step<G>(c, d, a, b, x[3], 14, 0xf4d50d87);
    Md5Step<G>(b, c, d, a, x[8], 20, 0x455a14ed);
    Md5Step<G>(a, b, c, d, x[13], 5, 0xa9e3e905);
    Md5Step<G>(d, a, b, c, x[2], 9, 0xfcefa3f8);
    Md5Step<G>(c, d, a, b, x[7], 14, 0x676f02d9);
    Md5Step<G>(b, c, d, a, x[12], 20, 0x8d2a4c8a);

    // Round 3
    Md5Step<H>(a, b, c, d, x[5], 4, 0xfffa3942);
    // Round 3 takes word (5 + 3i) mod 16: 5, 8, 11, 14, 1 and so on.
    Md5Step<H>(d, a, b, c, x[8], 11, 0x8771f681);
    Md5Step<H>(c, d, a, b, x[11], 16, 0x6d9d6122);
    Md5Step<H>(b, c, d, a, x[14], 23, 0xfde5380c);
    Md5Step<H>(a, b, c, d, x[1], 4, 0xa4beea44);
    Md5Step<H>(d, a, b, c, x[4], 11, 0x4bdecfa9);
    Md5Step<H>(c, d, a, b, x[7], 16, 0xf6bb4b60);
    Md5Step<H>(b, c, d, a, x[10], 23, 0xbebfbc70);
    Md5Step<H>(a, b, c, d, x[13], 4, 0x289b7ec6);
    Md5Step<H>(d, a, b, c, x[0], 11, 0xeaa127fa);
    Md5Step<H>(c, d, a, b, x[3], 16, 0xd4ef3085);
    Md5Step<H>(b, c, d, a, x[6], 23, 0x04881d05);
    Md5Step<H>(a, b, c, d, x[9], 4, 0xd9d4d039);
    Md5Step<H>(d, a, b, c, x[12], 11, 0xe6db99e5);
    Md5Step<H>(c, d, a, b, x[15], 16, 0x1fa27cf8);
    Md5Step<H>(b, c, d, a, x[2], 23, 0xc4ac5665);

    // Round 4
    Md5Step<I>(a, b, c, d, x[0], 6, 0xf4292244);
    // Round 4 takes word 7i mod 16: 0, 7, 14, 5, 12 and so on.
    Md5Step<I>(d, a, b, c, x[7], 10, 0x432aff97);
    Md5Step<I>(c, d, a, b, x[14], 15, 0xab9423a7);
    Md5Step<I>(b, c, d, a, x[5], 21, 0xfc93a039);
    Md5Step<I>(a, b, c, d, x[12], 6, 0x655b59c3);
    Md5Step<I>(d, a, b, c, x[3], 10, 0x8f0ccc92);
    Md5Step<I>(c, d, a, b, x[10], 15, 0xffeff47d);
    Md5Step<I>(b, c, d, a, x[1], 21, 0x85845dd1);
    Md5Step<I>(a, b, c, d, x[8], 6, 0x6fa87e4f);
    Md5Step<I>(d, a, b, c, x[15], 10, 0xfe2ce6e0);
    Md5Step<I>(c, d, a, b, x[6], 15, 0xa3014314);
    Md5Step<I>(b, c, d, a, x[13], 21, 0x4e0811a1);
    Md5Step<I>(a, b, c, d, x[4], 6, 0xf7537e82);
    Md5Step<I>(d, a, b, c, x[11], 10, 0xbd3af235);
    Md5Step<I>(c, d, a, b, x[2], 15, 0x2ad7d2bb);
    Md5Step<I>(b, c, d, a, x[9], 21, 0xeb86d391);

    // Adding to the old state, rather than replacing it, chains this block to the ones before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

// ---------------------------------------------------------------------------
// SHA-1 block and padding steps

void Sha1_ProcessBlock(SHA1Context* context) {
    // One constant for each run of 20 steps, picked below by t / 20.
    static constexpr uint32_t kK[4] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
    uint32_t w[80];
    const uint8_t* block = context->messageBlock;
    for (int t = 0; t < 16; ++t) {
        // SHA-1 words are big-endian, unlike those of MD5, so LoadLE32 cannot be used here.
        w[t] = (static_cast<uint32_t>(block[4 * t]) << 24) | (static_cast<uint32_t>(block[4 * t + 1]) << 16) |
               (static_cast<uint32_t>(block[4 * t + 2]) << 8) | static_cast<uint32_t>(block[4 * t + 3]);
    }
    // Stretches the 16 message words to 80, each from four earlier ones; w[16] comes from w[13],
    // w[8], w[2] and w[0].
    for (int t = 16; t < 80; ++t) w[t] = Rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    uint32_t* hash = context->intermediateHash;
    uint32_t a = hash[0], b = hash[1], c = hash[2], d = hash[3], e = hash[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f;
        // The mixing function changes every 20 steps: b chooses between c and d, then parity, then
        // the majority of the three, then parity again.
        if (t < 20) f = (b & c) | (~b & d);
        else if (t < 40) f = b ^ c ^ d;
        else if (t < 60) f = (b & c) | (b & d) | (c & d);
        else f = b ^ c ^ d;
        // Computed before the words move down, because it needs the old values of a to e.
        const uint32_t temp = Rotl(a, 5) + f + e + w[t] + kK[t / 20];
        e = d;
        d = c;
        c = Rotl(b, 30);
        b = a;
        a = temp;
    }
    hash[0] += a;
    hash[1] += b;
    hash[2] += c;
    hash[3] += d;
    hash[4] += e;
    // Both callers rely on this reset: Sha1_AddBytes starts filling the next block at 0, and
    // Sha1_PadMessage goes on to build its second block.
    context->messageBlockIndex = 0;
}

void Sha1_PadMessage(SHA1Context* context) {
    // 0x80, zeros, then the 64-bit big-endian length; a second block when the
    // length no longer fits behind the 0x80 byte.
    int32_t& index = context->messageBlockIndex;
    uint8_t* block = context->messageBlock;
    // There is room for this byte, because Sha1_AddBytes processes a block as soon as it holds 64
    // bytes, which leaves the index at 63 or less.
    block[index++] = 0x80;
    // With 55 bytes waiting the index is now 56 and the length still fits. With 56 waiting it is
    // 57, so this block is filled up with zeros and the length goes into another.
    if (index > 56) {
        while (index < 64) block[index++] = 0;
        // Sets the index back to 0 through the context, which the reference sees, so the next loop
        // clears bytes 0 to 55 of the new block.
        Sha1_ProcessBlock(context);
    }
    while (index < 56) block[index++] = 0;
    // The high word fills bytes 56 to 59 and the low word 60 to 63, top byte first. A 3-byte
    // message has 24 bits, so byte 63 is 24 and the other seven are 0.
    for (int i = 0; i < 4; ++i) {
        block[56 + i] = static_cast<uint8_t>(context->lengthHigh >> (24 - 8 * i));
        block[60 + i] = static_cast<uint8_t>(context->lengthLow >> (24 - 8 * i));
    }
    Sha1_ProcessBlock(context);
}

}  // namespace

// ---------------------------------------------------------------------------
// CRC-32

void CRC32_InitTable() { g_crcReady.store(true, std::memory_order_release); }

bool CRC32_TableReady() { return g_crcReady.load(std::memory_order_acquire); }

const uint32_t* CRC32_Table() { return kCrcTable.data(); }

uint32_t CRC32_Bytes(const void* bytes, size_t length) {
    // Every call starts from this value, so data in several pieces cannot be checksummed by
    // several calls.
    uint32_t crc = 0xFFFFFFFFu;
    if (!bytes) return crc;
    const auto* p = static_cast<const uint8_t*>(bytes);
    // The low byte of the register, combined with the input byte, selects the entry that stands
    // for eight single-bit steps.
    for (size_t i = 0; i < length; ++i) crc = (crc >> 8) ^ kCrcTable[(crc ^ p[i]) & 0xFFu];
    return crc;
}

uint32_t CRC32_Text(const char* text) { return text ? CRC32_Bytes(text, std::strlen(text)) : 0xFFFFFFFFu; }

// ---------------------------------------------------------------------------
// MD5

void MD5Init(MD5Context* context) {
    if (!context) return;
    // The cleared bit count also puts the fill position at 0, since MD5Update derives one from the
    // other.
    std::memset(context, 0, sizeof *context);
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

void MD5Update(MD5Context* context, const void* bytes, size_t length) {
    if (!context || !bytes || length == 0) return;
    const auto* input = static_cast<const uint8_t*>(bytes);
    // The fill position is not stored but taken from the count of bits so far, so it must be read
    // before the count is raised. After 70 bytes the count is 560, and 70 & 63 gives 6.
    size_t index = (context->bitCount[0] >> 3) & 0x3F;
    // The bit count runs modulo 2^64.
    const uint64_t bits = ((static_cast<uint64_t>(context->bitCount[1]) << 32) | context->bitCount[0]) +
                          (static_cast<uint64_t>(length) << 3);
    context->bitCount[0] = static_cast<uint32_t>(bits);
    context->bitCount[1] = static_cast<uint32_t>(bits >> 32);

    while (length > 0) {
        // Tops up the current block. With 60 bytes waiting and 10 new ones, 4 complete the block
        // and the remaining 6 start the next; a part block stays in input for the next call.
        const size_t take = std::min<size_t>(64 - index, length);
        std::memcpy(context->input + index, input, take);
        index += take;
        input += take;
        length -= take;
        if (index == 64) {
            Md5Transform(context->state, context->input);
            index = 0;
        }
    }
}

void MD5Final(MD5Context* context) {
    if (!context) return;
    uint8_t lengthBytes[8];
    // The length is saved before padding, because the MD5Update calls below count the padding as
    // message bits too.
    StoreLE32(lengthBytes, context->bitCount[0]);
    StoreLE32(lengthBytes + 4, context->bitCount[1]);
    const size_t index = (context->bitCount[0] >> 3) & 0x3F;
    // Pads to 56 bytes modulo 64 with at least one byte, the 0x80: 3 waiting bytes take 53, 55
    // take 1, and 56 take 64, the most kPadding has to supply.
    const size_t padLength = index < 56 ? 56 - index : 120 - index;
    static constexpr uint8_t kPadding[64] = {0x80};
    MD5Update(context, kPadding, padLength);
    // These 8 bytes complete the block, so the last transform runs inside this call and the state
    // is final afterwards. State and count are not reset, so another message needs MD5Init first.
    MD5Update(context, lengthBytes, 8);
    for (int i = 0; i < 4; ++i) StoreLE32(context->digest + 4 * i, context->state[i]);
}

// ---------------------------------------------------------------------------
// SHA-1

void Sha1_Reset(SHA1Context* context) {
    if (!context) return;
    // Also clears computed and corrupted, which makes a finished or failed context usable again.
    std::memset(context, 0, sizeof *context);
    context->intermediateHash[0] = 0x67452301;
    context->intermediateHash[1] = 0xEFCDAB89;
    context->intermediateHash[2] = 0x98BADCFE;
    context->intermediateHash[3] = 0x10325476;
    context->intermediateHash[4] = 0xC3D2E1F0;
}

void Sha1_AddBytes(SHA1Context* context, const void* bytes, size_t length) {
    if (!context || length == 0) return;
    // Tested before the null check below, so null bytes with a length above 0 still corrupt a
    // finished context, while an open one ignores them.
    if (context->computed || context->corrupted) {
        context->corrupted = 1;
        return;
    }
    if (!bytes) return;
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < length && !context->corrupted; ++i) {
        context->messageBlock[context->messageBlockIndex++] = p[i];
        context->lengthLow += 8;
        // The low word grows in steps of 8 and so meets 0 exactly when it wraps, after 2^32 bits
        // (512 MiB); the carry then goes to the high word.
        if (context->lengthLow == 0) {
            ++context->lengthHigh;
            if (context->lengthHigh == 0) context->corrupted = 1;  // 2^64 bits and more
        }
        if (context->messageBlockIndex == 64) Sha1_ProcessBlock(context);
    }
}

bool Sha1_Finish(SHA1Context* context) {
    if (!context || context->corrupted) return false;
    // Padding must happen only once, so later calls skip it and return true with the same hash.
    if (!context->computed) {
        Sha1_PadMessage(context);
        // The message is no longer needed once it is folded into the hash.
        std::memset(context->messageBlock, 0, sizeof context->messageBlock);
        // Cleared only now, because the padding step writes the length into the last block.
        context->lengthLow = 0;
        context->lengthHigh = 0;
        context->computed = 1;
    }
    return true;
}
