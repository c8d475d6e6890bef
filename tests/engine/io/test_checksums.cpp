// CRC-32 register, MD5 and SHA-1 against their published check values.
#include "engine/io/Checksums.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace checksums {

// Checks checksum routines by comparing their results with published values, with zlib, or with
// their own one-shot output. A digest goes through a fixed sequence: reset a context, add bytes in
// one or more calls, finish, then print the finished context as lower-case hex so that it compares
// as text with a table entry. Md5Of and Sha1Of wrap that sequence for a whole message, while tests
// that feed pieces or preset counters drive the context themselves. Contexts are local, so no
// digest state passes from one test to the next.
std::string Md5Hex(const MD5Context& context) {
    std::string out;
    // Room for two hex digits and the terminator; with less, snprintf would cut off the second
    // digit.
    char digits[3];
    for (uint8_t byte : context.digest) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        out += digits;
    }
    return out;
}

std::string Sha1Hex(const SHA1Context& context) {
    std::string out;
    char digits[9];
    for (uint32_t word : context.intermediateHash) {
        // Printing the word as a number puts its top byte first whatever the host's byte order.
        // The zero padding matters too: a word of 0x1F must give 0000001f, or later digits would
        // shift.
        std::snprintf(digits, sizeof digits, "%08x", word);
        out += digits;
    }
    return out;
}

std::string Md5Of(const std::string& data) {
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, data.data(), data.size());
    MD5Final(&context);
    return Md5Hex(context);
}

std::string Sha1Of(const std::string& data) {
    SHA1Context context;
    Sha1_Reset(&context);
    Sha1_AddBytes(&context, data.data(), data.size());
    // An ASSERT needs a function that returns void, so a failed finish is recorded here and the
    // hex is still returned.
    EXPECT_TRUE(Sha1_Finish(&context));
    return Sha1Hex(context);
}

// ---------------------------------------------------------------------------
// CRC-32

TEST(Crc32, TableIsTheStandardTable) {
    // Built explicitly so that this test does not depend on another one having run before it.
    CRC32_InitTable();
    EXPECT_TRUE(CRC32_TableReady());
    const z_crc_t* reference = get_crc_table();
    const uint32_t* table = CRC32_Table();
    for (int i = 0; i < 256; ++i) EXPECT_EQ(table[i], static_cast<uint32_t>(reference[i])) << "entry " << i;
}

struct CrcCase {
    // Becomes part of the test's name through the lambda below, so it must be unique in the suite
    // and hold only letters, digits or underscores.
    const char* name;
    std::string text;
    uint32_t expected;  // the register: the complement of the standard CRC-32
};
// GoogleTest finds this by argument type and prints the short name in failure messages instead of
// a dump of the struct's bytes.
void PrintTo(const CrcCase& c, std::ostream* os) { *os << c.name; }

class Crc32Text : public ::testing::TestWithParam<CrcCase> {};

TEST_P(Crc32Text, GivesTheComplementOfTheStandardValue) {
    const CrcCase& c = GetParam();
    // Both entry points must agree: one finds the end by the terminator, the other is told the
    // length. For "123456789" the register is 0x340BC6D9, which is ~0xCBF43926.
    EXPECT_EQ(CRC32_Text(c.text.c_str()), c.expected);
    EXPECT_EQ(CRC32_Bytes(c.text.data(), c.text.size()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    CheckValues, Crc32Text,
    ::testing::Values(CrcCase{"NineDigits", "123456789", 0x340BC6D9u},  // standard check value 0xCBF43926
                      CrcCase{"Empty", "", 0xFFFFFFFFu},
                      CrcCase{"QuickBrownFox", "The quick brown fox jumps over the lazy dog", ~0x414FA339u},
                      CrcCase{"SingleA", "a", ~0xE8B7BE43u}),
    [](const ::testing::TestParamInfo<CrcCase>& info) { return std::string(info.param.name); });

TEST(Crc32, NullAndEmptyInputGiveTheStartValue) {
    EXPECT_EQ(CRC32_Text(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Bytes("abc", 0), 0xFFFFFFFFu);
    // A null pointer counts as empty input whatever length comes with it, so the 12 must not lead
    // to a read.
    EXPECT_EQ(CRC32_Bytes(nullptr, 12), 0xFFFFFFFFu);
}

TEST(Crc32, TextStopsAtTheTerminator) {
    const char text[] = "12345\0tail";
    EXPECT_EQ(CRC32_Text(text), CRC32_Bytes("12345", 5));
    // The array holds 11 bytes; less the final terminator, 10 are hashed, including the inner NUL
    // and "tail". A byte count must not stop at a NUL, so the result differs from that of the
    // first five.
    EXPECT_NE(CRC32_Bytes(text, sizeof text - 1), CRC32_Bytes("12345", 5));
}

TEST(Crc32, AgreesWithZlibOverBinaryData) {
    // Every byte value, at lengths that cross the table's byte steps.
    std::vector<uint8_t> data(1000);
    uint32_t x = 12345;
    for (uint8_t& b : data) {
        // A fixed seed gives the same data on each run. The unsigned product wraps by definition,
        // and the byte comes from bits 16 to 23 because the lowest bits of such a generator repeat
        // after short periods.
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    for (size_t length : {size_t{1}, size_t{7}, size_t{8}, size_t{255}, size_t{256}, size_t{1000}}) {
        const auto reference = static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(length)));
        // zlib returns the finished CRC, with its last inversion done, while the code under test
        // leaves the register uninverted; hence the complement.
        EXPECT_EQ(CRC32_Bytes(data.data(), length), ~reference) << "length " << length;
    }
}

// ---------------------------------------------------------------------------
// MD5

struct DigestCase {
    const char* name;
    std::string message;
    const char* md5;
    const char* sha1;  // null when only the MD5 value is published for the message
};
void PrintTo(const DigestCase& c, std::ostream* os) { *os << c.name; }

std::string Repeat(const std::string& s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += s;
    return out;
}

const DigestCase kRfc1321Suite[] = {
    {"Empty", "", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"A", "a", "0cc175b9c0f1b6a831c399e269772661", nullptr},
    {"Abc", "abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"MessageDigest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0", nullptr},
    {"Alphabet", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b", nullptr},
    {"Alphanumeric", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f", nullptr},
    {"EightyDigits", Repeat("1234567890", 8), "57edf4a22be3c955ac49da2e2107b67a", nullptr},
};

class Md5Suite : public ::testing::TestWithParam<DigestCase> {};

TEST_P(Md5Suite, MatchesThePublishedDigest) { EXPECT_EQ(Md5Of(GetParam().message), GetParam().md5); }

TEST_P(Md5Suite, ByteByByteUpdatesGiveTheSameDigest) {
    const std::string& message = GetParam().message;
    MD5Context context;
    MD5Init(&context);
    // The empty message makes no update call at all, so it also covers a finish straight after
    // init. The 80-digit message passes the 64-byte block edge one byte at a time.
    for (char c : message) MD5Update(&context, &c, 1);
    MD5Final(&context);
    EXPECT_EQ(Md5Hex(context), GetParam().md5);
}

INSTANTIATE_TEST_SUITE_P(Rfc1321, Md5Suite, ::testing::ValuesIn(kRfc1321Suite),
                         [](const ::testing::TestParamInfo<DigestCase>& info) { return std::string(info.param.name); });

// Lengths around the padding boundaries (56 bytes modulo 64), letter "a"
// repeated; values from an independent implementation.
struct BoundaryCase {
    size_t length;
    const char* md5;
    const char* sha1;
};
void PrintTo(const BoundaryCase& c, std::ostream* os) { *os << c.length << " bytes"; }

class DigestPaddingBoundary : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(DigestPaddingBoundary, BothDigestsMatch) {
    const std::string message(GetParam().length, 'a');
    EXPECT_EQ(Md5Of(message), GetParam().md5);
    EXPECT_EQ(Sha1Of(message), GetParam().sha1);
}

// Padding takes at least nine bytes: one marker byte and an eight-byte length. So 55 + 9 = 64 just
// fills one block, while 56 needs a second; 119 + 9 = 128 and 120 repeat the same step one block
// later.
INSTANTIATE_TEST_SUITE_P(
    Lengths, DigestPaddingBoundary,
    ::testing::Values(BoundaryCase{55, "ef1772b6dff9a122358552954ad0df65", "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
                      BoundaryCase{56, "3b0c8ac703f828b04c6c197006d17218", "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
                      BoundaryCase{63, "b06521f39153d618550606be297466d5", "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
                      BoundaryCase{64, "014842d480b571495a4a0363793f7367", "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
                      BoundaryCase{65, "c743a45e0d2e6a95cb859adae0248435", "11655326c708d70319be2610e8a57d9a5b959d3b"},
                      BoundaryCase{119, "8a7bd0732ed6a28ce75f6dabc90e1613", "ee971065aaa017e0632a8ca6c77bb3bf8b1dfc56"},
                      BoundaryCase{120, "5f61c0ccad4cac44c75ff505e1f1e537",
                                   "f34c1488385346a55709ba056ddd08280dd4c6d6"}));

TEST(Md5, UnevenChunksGiveTheOneShotDigest) {
    std::string message;
    for (int i = 0; i < 300; ++i) message += static_cast<char>('A' + i % 26);
    // The one-shot digest serves as the reference here; its own correctness rests on the published
    // cases above.
    const std::string expected = Md5Of(message);
    MD5Context context;
    MD5Init(&context);
    size_t at = 0;
    // Traced through 64-byte blocks: 3 + 61 fill one, 64 is a whole block from an empty buffer, 1
    // + 100 complete another and leave 37, and 71 completes the next and leaves 44. The sum is
    // 300, which the assertion after the loop confirms.
    for (size_t chunk : {size_t{3}, size_t{61}, size_t{64}, size_t{1}, size_t{100}, size_t{71}}) {
        MD5Update(&context, message.data() + at, chunk);
        at += chunk;
    }
    ASSERT_EQ(at, message.size());
    // The bit count is kept low word first.
    EXPECT_EQ(context.bitCount[0], 300u * 8u);
    EXPECT_EQ(context.bitCount[1], 0u);
    MD5Final(&context);
    EXPECT_EQ(Md5Hex(context), expected);
}

TEST(Md5, BitCountCarriesIntoTheHighWord) {
    MD5Context context;
    MD5Init(&context);
    // Adding 2 bytes is 16 bits: 0xFFFFFFF8 + 16 = 2^32 + 8, so the low word becomes 8 and the
    // high word 1. Only the counter was preset and no such data was hashed, so no digest is taken.
    context.bitCount[0] = 0xFFFFFFF8u;  // as if 2^29 - 1 bytes had been added
    MD5Update(&context, "ab", 2);
    EXPECT_EQ(context.bitCount[0], 8u);
    EXPECT_EQ(context.bitCount[1], 1u);
}

// ---------------------------------------------------------------------------
// SHA-1 (RFC 3174 test suite)

struct Sha1Case {
    const char* name;
    std::string chunk;
    // Number of separate add calls, not a length: MillionA makes a million one-byte calls, while
    // RepeatedDigits adds ten whole 64-byte blocks.
    int repeat;
    const char* expected;
};
void PrintTo(const Sha1Case& c, std::ostream* os) { *os << c.name; }

class Sha1Suite : public ::testing::TestWithParam<Sha1Case> {};

TEST_P(Sha1Suite, MatchesThePublishedDigest) {
    const Sha1Case& c = GetParam();
    SHA1Context context;
    Sha1_Reset(&context);
    for (int i = 0; i < c.repeat; ++i) Sha1_AddBytes(&context, c.chunk.data(), c.chunk.size());
    // Fatal on failure, because the hash words are no digest unless the finish succeeds.
    ASSERT_TRUE(Sha1_Finish(&context));
    EXPECT_EQ(Sha1Hex(context), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rfc3174, Sha1Suite,
    ::testing::Values(
        Sha1Case{"Abc", "abc", 1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        Sha1Case{"TwoBlocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1,
                 "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        Sha1Case{"MillionA", "a", 1000000, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        Sha1Case{"RepeatedDigits", "0123456701234567012345670123456701234567012345670123456701234567", 10,
                 "dea356a2cddd90c7a7ecedc5ebb563934f460452"},
        Sha1Case{"Empty", "", 1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"}),
    [](const ::testing::TestParamInfo<Sha1Case>& info) { return std::string(info.param.name); });

TEST(Sha1, ResetSetsTheStartValues) {
    SHA1Context context;
    // Fills the context with junk first, so a field that the reset forgot would show 0xAB bytes
    // instead of passing by luck.
    std::memset(&context, 0xAB, sizeof context);
    Sha1_Reset(&context);
    EXPECT_EQ(context.intermediateHash[0], 0x67452301u);
    EXPECT_EQ(context.intermediateHash[1], 0xEFCDAB89u);
    EXPECT_EQ(context.intermediateHash[2], 0x98BADCFEu);
    EXPECT_EQ(context.intermediateHash[3], 0x10325476u);
    EXPECT_EQ(context.intermediateHash[4], 0xC3D2E1F0u);
    EXPECT_EQ(context.lengthLow, 0u);
    EXPECT_EQ(context.lengthHigh, 0u);
    EXPECT_EQ(context.messageBlockIndex, 0);
    EXPECT_EQ(context.computed, 0);
    EXPECT_EQ(context.corrupted, 0);
}

TEST(Sha1, AddingAfterFinishCorruptsTheContext) {
    SHA1Context context;
    Sha1_Reset(&context);
    Sha1_AddBytes(&context, "abc", 3);
    ASSERT_TRUE(Sha1_Finish(&context));
    // A second finish keeps the result.
    ASSERT_TRUE(Sha1_Finish(&context));
    EXPECT_EQ(Sha1Hex(context), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // Nothing at all is not an addition.
    Sha1_AddBytes(&context, "x", 0);
    EXPECT_EQ(context.corrupted, 0);
    // One real byte after the finish is enough to mark the context corrupted, and from then on the
    // finish reports failure instead of returning the earlier digest.
    Sha1_AddBytes(&context, "x", 1);
    EXPECT_NE(context.corrupted, 0);
    EXPECT_FALSE(Sha1_Finish(&context));
    // Once corrupted it stays so.
    Sha1_AddBytes(&context, "y", 1);
    EXPECT_FALSE(Sha1_Finish(&context));
}

TEST(Sha1, LengthOverflowCorruptsAndDropsTheRest) {
    SHA1Context context;
    Sha1_Reset(&context);
    // One byte short of 2^64 bits.
    context.lengthHigh = 0xFFFFFFFFu;
    context.lengthLow = 0xFFFFFFF8u;
    // The first byte adds 8 bits and takes the 64-bit count from 2^64 - 8 past its end. The block
    // index started at 0, so 1 shows that "b", "c" and "d" were not stored.
    Sha1_AddBytes(&context, "abcd", 4);
    EXPECT_NE(context.corrupted, 0);
    EXPECT_EQ(context.messageBlockIndex, 1);  // the overflowing byte went in, the rest did not
    EXPECT_FALSE(Sha1_Finish(&context));
}

TEST(Sha1, LengthIsCountedInBits) {
    SHA1Context context;
    Sha1_Reset(&context);
    const std::string block(100, 'z');
    Sha1_AddBytes(&context, block.data(), block.size());
    EXPECT_EQ(context.lengthLow, 800u);
    EXPECT_EQ(context.lengthHigh, 0u);
    // 100 bytes are one full block of 64, already processed, plus 36 waiting in the buffer.
    EXPECT_EQ(context.messageBlockIndex, 36);
}

}  // namespace checksums
