// Byte stream: values, growth, hex text, borrowed views, files, scrambling and
// zlib inflation.
#include "engine/io/ByteStream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/code/Console.h"
#include "engine/platform/MemoryManager.h"

namespace byte_stream {

// Copies the whole capacity, not just the bytes before the position, so a comparison also covers
// zero-filled space after the last write. A stream without a buffer gives an empty vector.
std::vector<uint8_t> Bytes(const ByteStream& s) {
    if (!s.GetBuffer()) return {};
    return std::vector<uint8_t>(s.GetBuffer(), s.GetBuffer() + s.GetSize());
}

// Takes ownership of a text returned by ReadString or ToHex: it copies the text, then releases the
// block with MM_FREE. Null becomes "<null>", because building a std::string from a null pointer is
// undefined.
std::string TakeText(char* text) {
    if (!text) return "<null>";
    std::string out(text);
    MM_FREE(text);
    return out;
}

// Large blocks still in use when the check ends must be the ones that were in
// use at its start: a stream that drops a block it owns shows up here. (Small
// blocks come from pools that this count leaves out, except in the build that
// sends every block to malloc.)
class BlockCheck {
public:
    // The count is taken here and compared in the destructor. Locals are destroyed in reverse
    // order, so a check must be declared before the streams it watches; their blocks are then
    // already released when it compares.
    BlockCheck() : m_start(MemoryManager::TotalBlocks()) {}
    ~BlockCheck() { EXPECT_EQ(MemoryManager::TotalBlocks(), m_start) << "memory-manager blocks lost"; }
    // A copy would run the comparison a second time, at the end of some other scope.
    BlockCheck(const BlockCheck&) = delete;
    BlockCheck& operator=(const BlockCheck&) = delete;

private:
    int64_t m_start;
};

// A memory-manager block holding the bytes, for streams that take blocks over.
uint8_t* NewBlock(const std::vector<uint8_t>& bytes) {
    // The caller owns the block until a stream takes it over through Init; the stream then
    // releases it.
    auto* block = static_cast<uint8_t*>(MM_ALLOC(bytes.size(), false));
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

// ---------------------------------------------------------------------------
// Construction and growth

TEST(ByteStream, ConstructionSizesTheBuffer) {
    ByteStream sized(16);
    EXPECT_EQ(sized.GetSize(), 16);
    EXPECT_EQ(sized.GetPosition(), 0);
    EXPECT_FALSE(sized.IsBorrowed());
    ASSERT_NE(sized.GetBuffer(), nullptr);
    // A fresh buffer reads as zeros.
    EXPECT_EQ(Bytes(sized), std::vector<uint8_t>(16, 0));

    ByteStream empty(0);
    EXPECT_EQ(empty.GetSize(), 0);
    EXPECT_EQ(empty.GetBuffer(), nullptr);
    // A negative size acts as zero: no buffer, rather than a huge allocation from a converted
    // negative number.
    ByteStream negative(-5);
    EXPECT_EQ(negative.GetSize(), 0);
    EXPECT_EQ(negative.GetBuffer(), nullptr);
}

TEST(ByteStream, GrowthDoublesOrFitsTheWrite) {
    ByteStream s(0);
    // Doubling a capacity of 0 would stay at 0, so the first write is sized by its own four bytes.
    ASSERT_TRUE(s.WriteInt32(7));
    EXPECT_EQ(s.GetSize(), 4);
    ASSERT_TRUE(s.WriteInt32(8));
    EXPECT_EQ(s.GetSize(), 8);
    // The length takes the stream to 16, the five bytes to 32.
    ASSERT_TRUE(s.WriteString("abcde"));
    EXPECT_EQ(s.GetSize(), 32);
    // Two int32 values, the four-byte length and five characters: 4 + 4 + 4 + 5 = 17. The string
    // carries no terminator.
    EXPECT_EQ(s.GetPosition(), 17);
    const std::vector<uint8_t> head(s.GetBuffer(), s.GetBuffer() + 17);
    EXPECT_EQ(head, (std::vector<uint8_t>{7, 0, 0, 0, 8, 0, 0, 0, 5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e'}));
}

TEST(ByteStream, WriteRejectsNothingToWrite) {
    ByteStream s(4);
    // Null bytes, a zero count and a negative count are turned away before anything grows or
    // moves.
    EXPECT_EQ(s.Write(nullptr, 4), 0);
    EXPECT_EQ(s.Write("ab", 0), 0);
    EXPECT_EQ(s.Write("ab", -3), 0);
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_EQ(s.GetSize(), 4);
    EXPECT_EQ(s.Write("abcdef", 6), 6);
    EXPECT_EQ(s.GetSize(), 8);  // max(2 x 4, 6)
}

TEST(ByteStream, WriteAtANegativePositionFails) {
    ByteStream s(8);
    // SetPosition takes a negative value as it is; the writes are what refuse it, and they leave
    // the position at -2.
    s.SetPosition(-2);
    EXPECT_EQ(s.Write("ab", 2), 0);
    EXPECT_FALSE(s.WriteInt32(1));
    EXPECT_EQ(s.GetPosition(), -2);
    EXPECT_EQ(Bytes(s), std::vector<uint8_t>(8, 0));
}

TEST(ByteStream, WritePastTheEndZeroFillsTheGap) {
    ByteStream s(0);
    s.Write("xy", 2);
    // Moving past the end does not grow the stream by itself. The capacity is still 2 until the
    // next write.
    s.SetPosition(6);
    ASSERT_EQ(s.Write("z", 1), 1);
    // The write ends at 6 + 1 = 7, which is more than twice the old capacity of 2, so the stream
    // fits the write exactly.
    EXPECT_EQ(s.GetSize(), 7);
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{'x', 'y', 0, 0, 0, 0, 'z'}));
}

TEST(ByteStream, WriteFromItsOwnBufferSurvivesGrowth) {
    ByteStream s(0);
    s.Write("abcd", 4);
    // A full stream is the precondition here: the next write has to grow it.
    ASSERT_EQ(s.GetSize(), 4);
    // The source pointer lies in the very buffer that growth may move. Without care for that
    // overlap, the copy would read from a block already given up.
    ASSERT_EQ(s.Write(s.GetBuffer(), 4), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s.GetBuffer()), 8), "abcdabcd");

    // A string taken from the stream itself: both its length and its bytes grow the stream.
    ByteStream t(0);
    t.Write("abcd", 5);  // with the terminator
    ASSERT_EQ(t.GetSize(), 5);
    // The length field needs 5 + 4 = 9 bytes, which grows the stream from 5 to 10, and the four
    // characters then need 13, which grows it again. The text pointer has to stay usable through
    // both steps.
    ASSERT_TRUE(t.WriteString(reinterpret_cast<char*>(t.GetBuffer())));
    ASSERT_EQ(t.GetPosition(), 13);
    EXPECT_EQ(std::vector<uint8_t>(t.GetBuffer(), t.GetBuffer() + 13),
              (std::vector<uint8_t>{'a', 'b', 'c', 'd', 0, 4, 0, 0, 0, 'a', 'b', 'c', 'd'}));
}

// ---------------------------------------------------------------------------
// Values

TEST(ByteStream, ValuesAreLittleEndian) {
    ByteStream s(0);
    s.WriteInt32(0x11223344);
    s.WriteInt64(0x0102030405060708LL);
    s.WriteDouble(1.0);  // 0x3FF0000000000000
    // The int32 comes first with its lowest byte leading, then the int64, then the double, whose
    // six low bytes are zero before F0 3F.
    const std::vector<uint8_t> expected{0x44, 0x33, 0x22, 0x11, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    EXPECT_EQ(std::vector<uint8_t>(s.GetBuffer(), s.GetBuffer() + 20), expected);
}

TEST(ByteStream, ValuesReadBackInOrder) {
    ByteStream s(0);
    s.WriteInt32(-123456);
    // A value near the minimum sets bits in both halves of the int64, so losing either half would
    // show.
    s.WriteInt64(INT64_MIN + 5);
    s.WriteDouble(-2.5e300);
    s.WriteString("hello");
    s.WriteString(nullptr);
    s.WriteString("");
    s.SetPosition(0);
    EXPECT_EQ(s.ReadInt32(), -123456);
    EXPECT_EQ(s.ReadInt64(), INT64_MIN + 5);
    EXPECT_EQ(s.ReadDouble(), -2.5e300);
    EXPECT_EQ(TakeText(s.ReadString()), "hello");
    EXPECT_EQ(s.ReadString(), nullptr);  // null text: length 0
    EXPECT_EQ(s.ReadString(), nullptr);  // empty text: length 0 as well
    // The terms are the int32, the int64, the double, "hello" with its length (4 + 5), and a bare
    // four-byte length for each of the null and empty texts.
    EXPECT_EQ(s.GetPosition(), 4 + 8 + 8 + 9 + 4 + 4);
}

// A stream size and a position that leaves fewer than four readable bytes, so that even the
// smallest value read has to fail.
struct ShortReadCase {
    const char* name;
    int64_t size;
    int64_t position;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const ShortReadCase& c, std::ostream* os) { *os << c.name; }

class ByteStreamShortRead : public ::testing::TestWithParam<ShortReadCase> {};

TEST_P(ByteStreamShortRead, GivesZeroAndDoesNotMove) {
    ByteStream s(GetParam().size);
    // With a non-zero fill, a read that used the few bytes left would return something like 0x5A5A
    // instead of 0.
    std::memset(s.GetBuffer(), 0x5A, static_cast<size_t>(GetParam().size));
    s.SetPosition(GetParam().position);
    EXPECT_EQ(s.ReadInt32(), 0);
    EXPECT_EQ(s.ReadInt64(), 0);
    EXPECT_EQ(s.ReadDouble(), 0.0);
    EXPECT_EQ(s.GetPosition(), GetParam().position);
}

// The INT64_MAX case rules out a bounds check that adds the value size to the position, since that
// sum would overflow.
INSTANTIATE_TEST_SUITE_P(Cases, ByteStreamShortRead,
                         ::testing::Values(ShortReadCase{"TwoBytesLeft", 10, 8}, ShortReadCase{"AtTheEnd", 10, 10},
                                           ShortReadCase{"PastTheEnd", 10, 50}, ShortReadCase{"Negative", 10, -4},
                                           ShortReadCase{"HugePosition", 10, INT64_MAX}),
                         [](const ::testing::TestParamInfo<ShortReadCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // suffixes, and each must be unique within the suite.
                             return std::string(info.param.name);
                         });

TEST(ByteStream, Int64NeedsEightBytesButInt32FitsInSeven) {
    ByteStream s(10);
    // From position 3 there are 10 - 3 = 7 bytes left. The 0x80 is the lowest byte of the int32 at
    // 3 to 6, so that read gives 0x80 and ends at 7.
    s.GetBuffer()[3] = 0x80;
    s.SetPosition(3);
    EXPECT_EQ(s.ReadInt64(), 0);
    EXPECT_EQ(s.GetPosition(), 3);
    EXPECT_EQ(s.ReadInt32(), 0x80);
    EXPECT_EQ(s.GetPosition(), 7);
}

TEST(ByteStream, ReadCopiesWhatIsLeft) {
    ByteStream s(0);
    s.Write("abcdef", 6);
    s.SetPosition(4);
    // The zero fill ends the text for the std::string below, as Read adds no terminator.
    char out[8] = {};
    // Six bytes less position 4 leaves two. The result is the count actually copied, and the
    // position moves by that count, not by the eight asked for.
    EXPECT_EQ(s.Read(out, 8), 2);
    EXPECT_EQ(std::string(out), "ef");
    EXPECT_EQ(s.GetPosition(), 6);
    EXPECT_EQ(s.Read(out, 8), 0);
    s.SetPosition(0);
    // A null destination or a negative count copies nothing and leaves the position alone.
    EXPECT_EQ(s.Read(nullptr, 3), 0);
    EXPECT_EQ(s.ReadBytes(out, -1), 0);
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_EQ(s.ReadBytes(out, 3), 3);
    EXPECT_EQ(std::string(out, 3), "abc");
}

struct StringReadCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* expected;  // null: no text
    // Where the position must stand afterwards: past the length field and past the characters
    // really taken, even when no text comes back.
    int64_t endPosition;
};
void PrintTo(const StringReadCase& c, std::ostream* os) { *os << c.name; }

class ByteStreamReadString : public ::testing::TestWithParam<StringReadCase> {};

TEST_P(ByteStreamReadString, TakesWhatIsThere) {
    const StringReadCase& c = GetParam();
    ByteStream s(0);
    // A single write into an empty stream makes the capacity equal to the byte count, so reads run
    // out exactly where the case data ends.
    if (!c.bytes.empty()) s.Write(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
    s.SetPosition(0);
    char* text = s.ReadString();
    // A null result and an empty text are different outcomes here, so the two are checked on
    // separate branches.
    if (c.expected) {
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), c.expected);
        MM_FREE(text);
    } else {
        EXPECT_EQ(text, nullptr);
    }
    EXPECT_EQ(s.GetPosition(), c.endPosition);
}

// A length past the end is cut to what is left: 0x7FFFFFFF with one byte remaining gives "q". The
// two bytes {3, 0} still read as length 3, but nothing follows, so the result is an empty text and
// not null. A length of zero or below (FE FF FF FF is -2) gives null and consumes only the length
// field.
INSTANTIATE_TEST_SUITE_P(
    Cases, ByteStreamReadString,
    ::testing::Values(StringReadCase{"Whole", {3, 0, 0, 0, 'a', 'b', 'c', 'z'}, "abc", 7},
                      StringReadCase{"LengthBeyondTheEnd", {5, 0, 0, 0, 'a', 'b'}, "ab", 6},
                      StringReadCase{"HugeLengthCutToTheEnd", {0xFF, 0xFF, 0xFF, 0x7F, 'q'}, "q", 5},
                      StringReadCase{"TruncatedLengthIsLowBytes", {3, 0}, "", 2},
                      StringReadCase{"ZeroLength", {0, 0, 0, 0, 'a'}, nullptr, 4},
                      StringReadCase{"NegativeLength", {0xFE, 0xFF, 0xFF, 0xFF, 'a', 'b'}, nullptr, 4},
                      StringReadCase{"NothingLeft", {}, nullptr, 0}),
    [](const ::testing::TestParamInfo<StringReadCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Seek

struct SeekCase {
    const char* name;
    int64_t offset;
    // 0 counts from the start, 1 from the current position and 2 from the end of the capacity.
    int origin;
    int64_t expected;
};
void PrintTo(const SeekCase& c, std::ostream* os) { *os << c.name; }

class ByteStreamSeek : public ::testing::TestWithParam<SeekCase> {};

TEST_P(ByteStreamSeek, MovesFromItsOrigin) {
    ByteStream s(10);
    // Position 3 in a capacity of 10 makes the three origins give different results for the same
    // offset.
    s.SetPosition(3);
    EXPECT_EQ(s.Seek(GetParam().offset, GetParam().origin), GetParam().expected);
    EXPECT_EQ(s.GetPosition(), GetParam().expected);
}

// An unknown origin leaves the position at 3. The origins 0x10000 and 0x30002 act as 0 and 2, so
// the last case lands on 10 - 1 = 9.
INSTANTIATE_TEST_SUITE_P(Origins, ByteStreamSeek,
                         ::testing::Values(SeekCase{"FromStart", 5, 0, 5}, SeekCase{"FromPosition", 4, 1, 7},
                                           SeekCase{"BackFromPosition", -3, 1, 0}, SeekCase{"FromEnd", -4, 2, 6},
                                           SeekCase{"UnknownOrigin", 5, 3, 3}, SeekCase{"NegativeOrigin", 5, -1, 3},
                                           SeekCase{"HighBitsIgnoredStart", 9, 0x10000, 9},
                                           SeekCase{"HighBitsIgnoredEnd", -1, 0x30002, 9}),
                         [](const ::testing::TestParamInfo<SeekCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Hex text

TEST(ByteStreamHex, ToHexWritesUpperCaseUpToThePosition) {
    ByteStream s(0);
    // With no bytes before the position there is no text at all: the result is null, not an empty
    // string.
    EXPECT_EQ(s.ToHex(), nullptr);
    s.WriteInt32(1);
    EXPECT_EQ(TakeText(s.ToHex()), "01000000");
    ByteStream t(0);
    t.WriteString("AB");
    // The length comes out first as 02000000, then the two characters as 4142.
    EXPECT_EQ(TakeText(t.ToHex()), "020000004142");
    // Only the bytes before the position, not the whole capacity.
    ByteStream u(0);
    const uint8_t bytes[] = {0xAB, 0xCD, 0xEF, 0x09};
    u.Write(bytes, 4);
    u.SetPosition(3);
    EXPECT_EQ(TakeText(u.ToHex()), "ABCDEF");
    u.SetPosition(-1);
    EXPECT_EQ(u.ToHex(), nullptr);
    // A position past the capacity stops at the capacity.
    u.SetPosition(100);
    EXPECT_EQ(TakeText(u.ToHex()), "ABCDEF09");
}

struct FromHexCase {
    const char* name;
    const char* text;
    // The decoded bytes, and also the expected capacity: FromHex sizes the stream to exactly the
    // pairs it decodes.
    std::vector<uint8_t> bytes;
};
void PrintTo(const FromHexCase& c, std::ostream* os) { *os << c.name; }

class ByteStreamFromHex : public ::testing::TestWithParam<FromHexCase> {};

TEST_P(ByteStreamFromHex, DecodesLeadingPairs) {
    ByteStream s(0);
    // Old content and a position of 8 are put in place first, so the checks show that FromHex
    // replaces the content and rewinds.
    s.Write("previous", 8);
    s.FromHex(GetParam().text);
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_EQ(s.GetSize(), static_cast<int64_t>(GetParam().bytes.size()));
    EXPECT_EQ(Bytes(s), GetParam().bytes);
}

// Decoding ends at the first pair that is not two hex digits and does not resume: "0aFFzz12" gives
// 0A FF and the final "12" is ignored. In "1g23" the very first pair fails, so nothing is decoded.
// A sign is refused too, though number parsers such as strtol would accept it.
INSTANTIATE_TEST_SUITE_P(
    Texts, ByteStreamFromHex,
    ::testing::Values(FromHexCase{"StopsAtNonHex", "0aFFzz12", {0x0A, 0xFF}},
                      FromHexCase{"LoneTrailingDigit", "abc", {0xAB}},
                      FromHexCase{"AllDigits", "0123456789abcdefABCDEF", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD,
                                                                           0xEF, 0xAB, 0xCD, 0xEF}},
                      FromHexCase{"SecondCharacterBad", "1g23", {}},
                      FromHexCase{"NoPairs", "zz", {}},
                      FromHexCase{"SignIsNotADigit", "-1", {}}),
    [](const ::testing::TestParamInfo<FromHexCase>& info) { return std::string(info.param.name); });

// Unlike a text such as "zz", which empties the stream, an empty or null text keeps the old bytes
// and the position.
TEST(ByteStreamHex, EmptyOrNullTextChangesNothing) {
    ByteStream s(0);
    s.Write("ab", 2);
    s.FromHex("");
    s.FromHex(nullptr);
    EXPECT_EQ(s.GetPosition(), 2);
    EXPECT_EQ(s.GetSize(), 2);
}

TEST(ByteStreamHex, RoundTripKeepsEveryValue) {
    ByteStream out(0);
    out.WriteInt32(INT32_MIN);
    out.WriteInt64(0x7EDCBA9876543210LL);
    out.WriteDouble(3.141592653589793);
    out.WriteString("text with \xC3\xA9 and 0xFF \xFF");
    // Only the first byte of the int is written, which is its low byte on a little-endian machine.
    for (int i = 0; i < 256; ++i) out.Write(&i, 1);  // every byte value
    char* hex = out.ToHex();
    ASSERT_NE(hex, nullptr);
    // Two digits for each byte before the position; spare capacity after it is not converted.
    EXPECT_EQ(std::strlen(hex), static_cast<size_t>(2 * out.GetPosition()));

    ByteStream in(0);
    in.FromHex(hex);
    MM_FREE(hex);
    // The decoded stream has no spare capacity: its size equals the position reached while
    // writing. It is also rewound, so the reads below start at the first value.
    EXPECT_EQ(in.GetSize(), out.GetPosition());
    EXPECT_EQ(in.ReadInt32(), INT32_MIN);
    EXPECT_EQ(in.ReadInt64(), 0x7EDCBA9876543210LL);
    EXPECT_EQ(in.ReadDouble(), 3.141592653589793);
    EXPECT_EQ(TakeText(in.ReadString()), "text with \xC3\xA9 and 0xFF \xFF");
    for (int i = 0; i < 256; ++i) {
        uint8_t b = 0;
        ASSERT_EQ(in.Read(&b, 1), 1);
        EXPECT_EQ(b, i);
    }
    EXPECT_EQ(in.Read(hex, 1), 0);
}

TEST(ByteStreamHex, FromHexOnABorrowedViewLeavesTheViewedBytes) {
    std::vector<uint8_t> owner{1, 2, 3, 4};
    ByteStream s(0);
    // The flag has to be set before Init. Otherwise Init would take the bytes over as a block of
    // its own, and the stream would later release memory that belongs to the vector.
    s.SetBorrowed(true);
    s.Init(owner.data(), 4);
    // Five bytes do not fit the four-byte view, so the stream has to leave the view and decode
    // into a block of its own.
    s.FromHex("AABBCCDDEE");
    EXPECT_FALSE(s.IsBorrowed());
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{0xAA, 0xBB, 0xCC, 0xDD, 0xEE}));
    EXPECT_EQ(owner, (std::vector<uint8_t>{1, 2, 3, 4}));
}

// ---------------------------------------------------------------------------
// Borrowed buffers

TEST(ByteStreamBorrowed, WritesInsideButNeverGrowsOrFrees) {
    std::vector<uint8_t> owner(6, 0xEE);
    {
        ByteStream s(0);
        s.SetBorrowed(true);
        s.Init(owner.data(), 6);
        EXPECT_EQ(s.GetBuffer(), owner.data());
        EXPECT_EQ(s.GetSize(), 6);
        // The write goes straight into the vector: its first four bytes become 1, 2, 3, 4.
        EXPECT_TRUE(s.WriteInt32(0x04030201));
        // Two bytes left: neither an int32 nor a three-byte write fits.
        EXPECT_FALSE(s.WriteInt32(5));
        EXPECT_FALSE(s.WriteInt64(5));
        EXPECT_FALSE(s.WriteDouble(5.0));
        EXPECT_EQ(s.Write("xyz", 3), 0);
        EXPECT_EQ(s.GetPosition(), 4);
        // A string whose length fits but whose bytes do not leaves nothing behind.
        s.SetPosition(0);
        // The length would take bytes 0 to 3, leaving two for three characters. The write has to
        // fail as a whole: if the length were left behind, owner[0] would be 3 instead of 1.
        EXPECT_FALSE(s.WriteString("abc"));
        EXPECT_EQ(s.GetPosition(), 0);
        EXPECT_EQ(owner[0], 1);
        EXPECT_EQ(s.GetBuffer(), owner.data());
        EXPECT_EQ(s.GetSize(), 6);
        s.SetPosition(4);
        EXPECT_EQ(s.Write("xy", 2), 2);
        s.Free();  // must not hand the vector's bytes to the memory manager
        EXPECT_EQ(s.GetSize(), 0);
    }
    // The vector keeps what was written through the view, and neither Free nor the destructor
    // touches it.
    EXPECT_EQ(owner, (std::vector<uint8_t>{1, 2, 3, 4, 'x', 'y'}));
}

TEST(ByteStreamBorrowed, DeleteLeavesTheViewedBytes) {
    std::vector<uint8_t> owner{9, 8, 7};
    // The stream is created with new because Delete disposes of the object as well; it must not be
    // used after that call.
    ByteStream* s = new ByteStream(0);
    ASSERT_NE(s, nullptr);
    s->SetBorrowed(true);
    s->Init(owner.data(), 3);
    EXPECT_EQ(s->ReadInt32(), 0);  // only 3 bytes
    s->Delete();
    EXPECT_EQ(owner, (std::vector<uint8_t>{9, 8, 7}));
}

TEST(ByteStream, InitTakesOverABlockAndReleasesTheOldOne) {
    BlockCheck check;
    // The block is large because BlockCheck does not count small pooled ones.
    ByteStream s(5000);  // this block must be released by Init (the leak checker sees it otherwise)
    uint8_t* block = NewBlock({1, 2, 3});
    s.Init(block, 3);
    EXPECT_FALSE(s.IsBorrowed());
    EXPECT_EQ(s.GetBuffer(), block);
    EXPECT_EQ(s.GetSize(), 3);
    EXPECT_EQ(s.GetPosition(), 0);
    // Re-viewing the same block keeps it.
    s.SetPosition(2);
    // Here the old block and the new one are the same. Releasing the old one first would free the
    // bytes that are about to be viewed.
    s.Init(block, 3);
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{1, 2, 3}));
    // Null bytes view nothing.
    s.Init(nullptr, 10);
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.ReadInt32(), 0);
}

// ---------------------------------------------------------------------------
// ReadFrom

class ByteStreamReadFrom : public ::testing::Test {
protected:
    // One write into an empty stream gives a capacity of exactly 10 and leaves the position at the
    // end, so each test sets the position it needs.
    void SetUp() override { source.Write("0123456789", 10); }
    ByteStream source{0};
};

TEST_F(ByteStreamReadFrom, ZeroCopiesTheWholeSource) {
    // A count of 0 ignores this position: all ten bytes are copied from the start, and the source
    // ends at 10.
    source.SetPosition(7);
    ByteStream s(0);
    s.Write("ab", 2);
    EXPECT_EQ(s.ReadFrom(&source, 0, false), 10);
    EXPECT_EQ(source.GetPosition(), 10);
    EXPECT_EQ(s.GetPosition(), 12);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s.GetBuffer()), 12), "ab0123456789");
    EXPECT_FALSE(s.IsBorrowed());
}

TEST_F(ByteStreamReadFrom, BorrowViewsTheSourceBytes) {
    BlockCheck check;
    source.SetPosition(2);
    ByteStream s(5000);  // its own block is released before it borrows
    // The view starts at the source's position 2. Both positions advance by five, so the borrowing
    // stream stands at the end of its view and must be rewound before it is read. The view points
    // into the source's buffer and is only usable while that buffer stays in place.
    EXPECT_EQ(s.ReadFrom(&source, 5, true), 5);
    EXPECT_TRUE(s.IsBorrowed());
    EXPECT_EQ(s.GetBuffer(), source.GetBuffer() + 2);
    EXPECT_EQ(s.GetSize(), 5);
    EXPECT_EQ(s.GetPosition(), 5);
    EXPECT_EQ(source.GetPosition(), 7);
    // Borrowing more than is left views only what is there.
    ByteStream t(0);
    // The source stands at 7 after the first borrow, so only 10 - 7 = 3 bytes remain.
    EXPECT_EQ(t.ReadFrom(&source, 100, true), 3);
    EXPECT_EQ(t.GetSize(), 3);
    EXPECT_EQ(source.GetPosition(), 10);
    ByteStream u(0);
    EXPECT_EQ(u.ReadFrom(&source, -4, true), 0);
    EXPECT_EQ(u.GetSize(), 0);
}

TEST_F(ByteStreamReadFrom, CopyIsCutToWhatIsLeft) {
    source.SetPosition(6);
    ByteStream s(0);
    // From position 6 only four of the ten bytes remain, so the request for 100 is cut to 4.
    EXPECT_EQ(s.ReadFrom(&source, 100, false), 4);
    EXPECT_EQ(source.GetPosition(), 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s.GetBuffer()), 4), "6789");
    EXPECT_EQ(s.ReadFrom(&source, 3, false), 0);
    source.SetPosition(-3);
    EXPECT_EQ(s.ReadFrom(&source, 3, false), 0);
    EXPECT_EQ(source.GetPosition(), -3);
    // A stream is refused as its own source, and so is a null source.
    EXPECT_EQ(s.ReadFrom(&s, 3, false), 0);
    EXPECT_EQ(s.ReadFrom(nullptr, 3, false), 0);
}

TEST_F(ByteStreamReadFrom, OwningAfterBorrowingCopiesTheViewFirst) {
    source.SetPosition(0);
    ByteStream s(0);
    // The position is now 4, the end of the view, so the next copy appends there.
    ASSERT_EQ(s.ReadFrom(&source, 4, true), 4);  // views "0123"
    ByteStream other(0);
    other.Write("ABCDEFGHIJ", 10);
    other.SetPosition(0);
    // Appending grows the stream: the source's bytes must not be reallocated or written.
    EXPECT_EQ(s.ReadFrom(&other, 10, false), 10);
    EXPECT_FALSE(s.IsBorrowed());
    EXPECT_NE(s.GetBuffer(), source.GetBuffer());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s.GetBuffer()), 14), "0123ABCDEFGHIJ");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(source.GetBuffer()), 10), "0123456789");
}

// ---------------------------------------------------------------------------
// LoadFile

std::map<std::string, std::vector<uint8_t>> g_saveFiles;
// The lambdas in kTestSource capture nothing, so both file maps need static storage. SetUp refills
// them for each test.
std::map<std::string, std::vector<uint8_t>> g_bundleFiles;

// Returns a new block that the caller owns, or null for an unknown name, in which case the length
// is left unset.
uint8_t* ReadFrom(const std::map<std::string, std::vector<uint8_t>>& files, const char* name, int64_t* length) {
    auto it = files.find(name);
    if (it == files.end()) return nullptr;
    *length = static_cast<int64_t>(it->second.size());
    // The extra byte keeps the request above zero for an empty file, which must come back as a
    // block of length 0 and not look like a missing file.
    auto* block = static_cast<uint8_t*>(MM_ALLOC(it->second.size() + 1, false));
    if (!it->second.empty()) std::memcpy(block, it->second.data(), it->second.size());
    return block;
}

// The order of the entries matters: exists and read for the save area, then exists and read for
// the bundle. The unnamed middle argument of the read functions is ignored.
const ByteStreamFileSource kTestSource{
    [](const char* name) { return g_saveFiles.count(name) != 0; },
    [](const char* name, int64_t, int64_t* length) { return ReadFrom(g_saveFiles, name, length); },
    [](const char* name) { return g_bundleFiles.count(name) != 0; },
    [](const char* name, int64_t, int64_t* length) { return ReadFrom(g_bundleFiles, name, length); },
};

class ByteStreamLoadFile : public ::testing::Test {
protected:
    void SetUp() override {
        // "both.bin" has different bytes in each place, so the loaded content tells which one was
        // used; "sound.wav" is only in the bundle.
        g_saveFiles = {{"both.bin", {'S', 'A', 'V', 'E'}}};
        g_bundleFiles = {{"both.bin", {'B', 'U', 'N'}}, {"sound.wav", {'R', 'I', 'F', 'F', 1, 2, 3}}};
        ByteStream_SetFileSource(&kTestSource);
    }
    // The source is global state, so it is removed again to keep later tests from seeing these
    // files.
    void TearDown() override { ByteStream_SetFileSource(nullptr); }
};

TEST_F(ByteStreamLoadFile, SaveAreaComesBeforeTheBundle) {
    BlockCheck check;
    ByteStream s(8);
    EXPECT_TRUE(s.LoadFile("both.bin", 0));
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{'S', 'A', 'V', 'E'}));
    // Skipping 4 of the 7 bytes drops "RIFF" and leaves 1, 2, 3. The block of the first load has
    // to be released on the way.
    EXPECT_TRUE(s.LoadFile("sound.wav", 4));
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(s.IsBorrowed());
}

TEST_F(ByteStreamLoadFile, PositionIsKeptAndSkipIsCut) {
    ByteStream s(0);
    s.SetPosition(2);
    // A skip of 100 is cut to the 7 bytes there are. The load still succeeds with an empty stream,
    // so success does not mean that there are bytes to read.
    EXPECT_TRUE(s.LoadFile("sound.wav", 100));
    EXPECT_EQ(s.GetSize(), 0);
    // A negative skip counts as none. The position stays at 2 through both loads, even while the
    // capacity was 0.
    EXPECT_TRUE(s.LoadFile("sound.wav", -5));
    EXPECT_EQ(s.GetSize(), 7);
    EXPECT_EQ(s.GetPosition(), 2);
}

TEST_F(ByteStreamLoadFile, MissingFileLeavesTheStreamEmpty) {
    BlockCheck check;
    ByteStream s(0);
    s.Write("old", 3);
    // A failed load still discards the old content; the stream does not keep "old".
    EXPECT_FALSE(s.LoadFile("absent.bin", 0));
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.GetBuffer(), nullptr);
    EXPECT_FALSE(s.LoadFile(nullptr, 0));
    ByteStream_SetFileSource(nullptr);
    EXPECT_FALSE(s.LoadFile("both.bin", 0));
}

TEST_F(ByteStreamLoadFile, ABorrowedViewIsDroppedNotFreed) {
    std::vector<uint8_t> owner{5, 6};
    ByteStream s(0);
    s.SetBorrowed(true);
    s.Init(owner.data(), 2);
    // The flag is cleared and the file's bytes go into an owned block; the vector is neither freed
    // nor overwritten.
    EXPECT_TRUE(s.LoadFile("both.bin", 1));
    EXPECT_FALSE(s.IsBorrowed());
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{'A', 'V', 'E'}));
    EXPECT_EQ(owner, (std::vector<uint8_t>{5, 6}));
}

// ---------------------------------------------------------------------------
// Scrambling

TEST(Scramble, TablesAreAPermutationAndItsInverse) {
    for (int32_t key : {0, 1, 255, 256, 12345, -1, INT32_MIN}) {
        // Building fills both tables for the key, so they are looked at only after the call.
        Scramble_BuildTable(key);
        const uint8_t* forward = Scramble_Table();
        const uint8_t* inverse = Unscramble_Table();
        bool seen[256] = {};
        for (int i = 0; i < 256; ++i) {
            // If no value turns up twice among 256 byte entries, every byte value occurs once.
            // That makes the table reversible, which the inverse check below relies on.
            EXPECT_FALSE(seen[forward[i]]) << "key " << key;
            seen[forward[i]] = true;
            EXPECT_EQ(inverse[forward[i]], i) << "key " << key;
        }
    }
}

TEST(Scramble, KeysGiveDifferentPermutations) {
    Scramble_BuildTable(17);
    // Copied before the next build, because the accessor takes no key and gives the tables of the
    // latest one.
    const std::vector<uint8_t> first(Scramble_Table(), Scramble_Table() + 256);
    Scramble_BuildTable(18);
    const std::vector<uint8_t> second(Scramble_Table(), Scramble_Table() + 256);
    EXPECT_NE(first, second);
    int moved = 0;
    // Each comparison adds 0 or 1, so this counts the entries that differ from the identity; more
    // than half must.
    for (int i = 0; i < 256; ++i) moved += first[i] != i;
    EXPECT_GT(moved, 128);
}

TEST(Scramble, UnscrambleUndoesScrambleWithTheSameKey) {
    const std::string text = "show_debug_message(\"hello\"); // every byte counts";
    ByteStream s(0);
    s.Write(text.data(), static_cast<int64_t>(text.size()));
    // A start and count of 0 cover the whole stream. The position, which stands at the end after
    // the write, plays no part.
    s.Scramble(4242, 0, 0);
    const std::string scrambled(reinterpret_cast<char*>(s.GetBuffer()), text.size());
    EXPECT_NE(scrambled, text);
    s.Unscramble(4243, 0, 0);  // a wrong key does not restore it
    EXPECT_NE(std::string(reinterpret_cast<char*>(s.GetBuffer()), text.size()), text);
    // Scrambling with the wrong key cancels the wrong unscramble, which brings back the 4242 form
    // for the correct key to undo.
    s.Scramble(4243, 0, 0);
    s.Unscramble(4242, 0, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s.GetBuffer()), text.size()), text);
}

TEST(Scramble, OnlyTheRangeChanges) {
    std::vector<uint8_t> original(32);
    // The largest value is 31 * 7 = 217, so nothing wraps and all 32 bytes are different.
    for (int i = 0; i < 32; ++i) original[i] = static_cast<uint8_t>(i * 7);
    ByteStream s(0);
    s.Write(original.data(), 32);
    s.Unscramble(99, 10, 5);
    // Read after the call, since Unscramble leaves the tables built for its key, 99.
    const uint8_t* inverse = Unscramble_Table();
    for (int i = 0; i < 32; ++i) {
        const uint8_t expected = (i >= 10 && i < 15) ? inverse[original[i]] : original[i];
        EXPECT_EQ(s.GetBuffer()[i], expected) << "byte " << i;
    }
    // A count past the end stops at the capacity; a start outside changes nothing.
    ByteStream t(0);
    t.Write(original.data(), 32);
    // From 30 the count is cut to two bytes, 30 and 31. The next two calls must do nothing: a
    // second pass over those bytes would map them twice and fail the checks below.
    t.Unscramble(99, 30, 1000);
    t.Unscramble(99, 32, 4);
    t.Unscramble(99, -1, 4);
    EXPECT_EQ(t.GetBuffer()[29], original[29]);
    EXPECT_EQ(t.GetBuffer()[30], Unscramble_Table()[original[30]]);
    EXPECT_EQ(t.GetBuffer()[31], Unscramble_Table()[original[31]]);
    EXPECT_EQ(t.GetBuffer()[0], original[0]);
}

// ---------------------------------------------------------------------------
// zlib

std::vector<uint8_t> Compress(const std::vector<uint8_t>& data, int level) {
    // compressBound gives the worst-case size. compress2 then replaces it with the size really
    // used, and the vector is cut to that.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level), Z_OK);
    out.resize(size);
    return out;
}

std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> data(n);
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same bytes for the
    // same length on each run. The noisy half keeps the packed data from shrinking to almost
    // nothing.
    uint32_t x = 99;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        data[i] = static_cast<uint8_t>((i % 64 < 32) ? 'a' + i % 7 : (x >> 24));  // half repetitive, half noise
    }
    return data;
}

// A stream holding an int32 length and the bytes after it.
void WriteLengthAndBytes(ByteStream& s, const std::vector<uint8_t>& bytes, int32_t length) {
    // The prefix is a separate argument so that a case can claim more or fewer bytes than follow.
    // The position ends after the bytes, so callers move it back to the prefix.
    s.WriteInt32(length);
    s.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
}

class ZDecompress : public ::testing::Test {
protected:
    // The debug console is swapped for one whose text the tests can read. TearDown puts the old
    // one back before the console member is destroyed, so the global never points at a dead
    // object.
    void SetUp() override { previous = Console_SetDebug(&console); }
    void TearDown() override { Console_SetDebug(previous); }
    TErrStreamConsole console;
    tagIConsole* previous = nullptr;
};

TEST_F(ZDecompress, InflatesTheLengthPrefixedBlock) {
    BlockCheck check;
    const std::vector<uint8_t> data = Pattern(100000);  // several input chunks and output windows
    const std::vector<uint8_t> packed = Compress(data, 9);
    ByteStream source(0);
    source.Write("head", 4);
    WriteLengthAndBytes(source, packed, static_cast<int32_t>(packed.size()));
    source.Write("tail", 4);
    // Position 4 is where the length prefix starts, just after "head".
    source.SetPosition(4);

    ByteStream* out = ZDecompressStream(&source);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetPosition(), 0);
    // The output stream grows in steps and may have spare capacity, so only the first data.size()
    // bytes are compared.
    ASSERT_GE(out->GetSize(), static_cast<int64_t>(data.size()));
    EXPECT_EQ(std::vector<uint8_t>(out->GetBuffer(), out->GetBuffer() + data.size()), data);
    // Four bytes of "head", four of the prefix and the packed data; "tail" stays unread.
    EXPECT_EQ(source.GetPosition(), 8 + static_cast<int64_t>(packed.size()));
    out->Delete();
    EXPECT_EQ(std::string(console.Text()),
              "ZDecompressStream " + std::to_string(packed.size()) + "\nDone ZDecompressStream\n");
}

TEST_F(ZDecompress, ZeroLengthInflatesTheWholeBufferFromTheStart) {
    // A stored (level 0) block carries the data as it stands, so four zero
    // bytes of the data lie inside the zlib stream itself.
    std::vector<uint8_t> data = {'s', 't', 'o', 'r', 'e', 'd', 0, 0, 0, 0, 'x', 'y'};
    const std::vector<uint8_t> packed = Compress(data, 0);
    size_t zeros = 0;
    while (zeros + 4 <= packed.size() && std::memcmp(packed.data() + zeros, "\0\0\0\0", 4) != 0) ++zeros;
    // The offset must leave bytes after the four zeros. In the usual layout they start at 13: a
    // two-byte zlib header, a five-byte block header and the six letters of "stored".
    ASSERT_LT(zeros + 4, packed.size());
    ByteStream source(0);
    source.Write(packed.data(), static_cast<int64_t>(packed.size()));
    // The int32 read here is 0, which selects the whole-buffer mode. Inflation then has to begin
    // at offset 0 and not after the four zeros, where no zlib header stands.
    source.SetPosition(static_cast<int64_t>(zeros));

    ByteStream* out = ZDecompressStream(&source);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(out->GetBuffer(), out->GetBuffer() + data.size()), data);
    EXPECT_EQ(source.GetPosition(), source.GetSize());
    out->Delete();
    EXPECT_EQ(std::string(console.Text()), "ZDecompressStream 0\nDone ZDecompressStream\n");
}

struct BadZlibCase {
    const char* name;
    int32_t lengthAdjust;  // added to the packed length for the prefix
    size_t keep;           // bytes of the packed data kept (0: all)
    bool corrupt;
};
void PrintTo(const BadZlibCase& c, std::ostream* os) { *os << c.name; }

// Combines the console fixture with a parameter, so SetUp and TearDown still swap the console for
// each case.
class ZDecompressBad : public ZDecompress, public ::testing::WithParamInterface<BadZlibCase> {};

TEST_P(ZDecompressBad, GivesNullAfterTheFirstLine) {
    BlockCheck check;
    const BadZlibCase& c = GetParam();
    const std::vector<uint8_t> data = Pattern(5000);
    std::vector<uint8_t> packed = Compress(data, 6);
    const auto length = static_cast<int32_t>(packed.size()) + c.lengthAdjust;
    if (c.keep) packed.resize(c.keep);
    if (c.corrupt) {
        // The changes start at byte 10, so the two-byte zlib header stays valid and the failure
        // comes from the data after it.
        for (size_t i = 10; i < 40; ++i) packed[i] ^= 0xA5;
    }
    ByteStream source(0);
    WriteLengthAndBytes(source, packed, length);
    source.SetPosition(0);
    EXPECT_EQ(ZDecompressStream(&source), nullptr);
    // The length is logged as it was read, even when negative, and the "Done" line is absent.
    // BlockCheck also requires that the partly filled output is released on this path.
    EXPECT_EQ(std::string(console.Text()), "ZDecompressStream " + std::to_string(length) + "\n");
}

// TruncatedData keeps all the bytes but claims 200 fewer, so inflation must stop at the claimed
// length although more input follows. LengthBeyondTheEnd claims the full size with only 300 bytes
// present. Subtracting 100000 always gives a negative length, because 5000 bytes never pack to
// that many.
INSTANTIATE_TEST_SUITE_P(Inputs, ZDecompressBad,
                         ::testing::Values(BadZlibCase{"CorruptData", 0, 0, true},
                                           BadZlibCase{"TruncatedData", -200, 0, false},
                                           BadZlibCase{"LengthBeyondTheEnd", 0, 300, false},
                                           BadZlibCase{"NegativeLength", -100000, 0, false}),
                         [](const ::testing::TestParamInfo<BadZlibCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ZDecompress, EmptyOrMissingSourceGivesNull) {
    ByteStream empty(0);
    EXPECT_EQ(ZDecompressStream(&empty), nullptr);
    EXPECT_EQ(ZDecompressStream(nullptr), nullptr);
}

TEST(ZStreamInflate, StopsAtTheEndOfTheZlibStream) {
    const std::vector<uint8_t> data = Pattern(40000);
    const std::vector<uint8_t> packed = Compress(data, 9);
    ByteStream source(0);
    source.Write(packed.data(), static_cast<int64_t>(packed.size()));
    source.Write("trailing", 8);
    source.SetPosition(0);
    ByteStream out(0);
    EXPECT_EQ(ZStream_Inflate(&source, &out), 0);
    // The position of the output marks the exact inflated length; it is left at the end, while
    // ZDecompressStream returns its result rewound to 0.
    EXPECT_EQ(out.GetPosition(), static_cast<int64_t>(data.size()));
    EXPECT_EQ(std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + data.size()), data);
    // Input taken in chunks can include "trailing", so the unused bytes have to be handed back for
    // the source to stop right after the zlib stream.
    EXPECT_EQ(source.GetPosition(), static_cast<int64_t>(packed.size()));
}

TEST(ZStreamInflate, ReportsZlibErrors) {
    const std::vector<uint8_t> data = Pattern(3000);

    // A stream that needs a preset dictionary counts as bad data.
    std::vector<uint8_t> withDictionary(4096);
    // Zero initialisation leaves the allocator pointers null, which makes zlib use its default
    // allocation functions.
    z_stream zs{};
    ASSERT_EQ(deflateInit(&zs, 6), Z_OK);
    const char dictionary[] = "abcdefg";
    // For a zlib stream the dictionary must be set after deflateInit and before the first deflate
    // call. The length 7 leaves out the terminator.
    ASSERT_EQ(deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(dictionary), 7), Z_OK);
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = withDictionary.data();
    zs.avail_out = static_cast<uInt>(withDictionary.size());
    // Z_STREAM_END shows that the single call finished the stream, so total_out is its full
    // length.
    ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    withDictionary.resize(zs.total_out);
    deflateEnd(&zs);
    ByteStream source(0);
    source.Write(withDictionary.data(), static_cast<int64_t>(withDictionary.size()));
    source.SetPosition(0);
    ByteStream out(0);
    // zlib's own inflate answers Z_NEED_DICT here; ZStream_Inflate turns that into Z_DATA_ERROR.
    EXPECT_EQ(ZStream_Inflate(&source, &out), Z_DATA_ERROR);

    // Input that ends before the zlib stream does.
    const std::vector<uint8_t> packed = Compress(data, 6);
    ByteStream cut(0);
    cut.Write(packed.data(), static_cast<int64_t>(packed.size() / 2));
    cut.SetPosition(0);
    ByteStream out2(0);
    // Half of the input inflates without an error of its own, so running out before the end of the
    // stream has to be reported as one.
    EXPECT_EQ(ZStream_Inflate(&cut, &out2), Z_DATA_ERROR);

    // No input at all.
    ByteStream nothing(0);
    ByteStream out3(0);
    EXPECT_EQ(ZStream_Inflate(&nothing, &out3), Z_DATA_ERROR);
    // A null source is a different error from an empty one, which gives Z_DATA_ERROR.
    EXPECT_EQ(ZStream_Inflate(nullptr, &out3), Z_STREAM_ERROR);
}

TEST(ZStreamInflate, ADestinationThatCannotGrowGivesMinusOne) {
    const std::vector<uint8_t> data = Pattern(3000);
    const std::vector<uint8_t> packed = Compress(data, 6);
    ByteStream source(0);
    source.Write(packed.data(), static_cast<int64_t>(packed.size()));
    source.SetPosition(0);
    std::vector<uint8_t> small(100);
    ByteStream out(0);
    out.SetBorrowed(true);
    out.Init(small.data(), 100);
    // The 3000 inflated bytes cannot fit a borrowed view of 100, and a borrowed stream does not
    // grow. Write takes a block whole or not at all, so the output position is still 0 after the
    // failure.
    EXPECT_EQ(ZStream_Inflate(&source, &out), -1);
    EXPECT_EQ(out.GetPosition(), 0);
}

}  // namespace byte_stream
