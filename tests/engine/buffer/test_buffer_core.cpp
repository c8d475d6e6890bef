// The buffer object: kinds, data types and their bytes, alignment and the wrap
// phase, peeks and pokes, seeks, raw block reads and writes, range copies,
// resizing and the half-precision conversions.
#include "engine/buffer/Buffer.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/code/IntegerHelpers.h"
#include "engine/code/ValueConvert.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/code/ConsoleTestSupport.h"

namespace test_buffer_core {

// A script value that releases what it holds.
class Value {
public:
    Value() { v.InitUnset(); }
    Value(double d) : Value() { v.SetReal(d); }  // NOLINT: tables read better without wrappers
    Value(const char* text) : Value() { v.SetString(text); }  // NOLINT
    ~Value() { v.Free(); }
    Value(const Value& other) : Value() { v.Assign(other.v); }
    Value& operator=(const Value& other) {
        v.Assign(other.v);
        return *this;
    }
    operator const ScriptValue&() const { return v; }  // NOLINT
    ScriptValue v;
};

std::string Text(const ScriptValue& v) {
    const char* t = v.GetStringText();
    return v.Kind() == kKindString ? std::string(t ? t : "") : std::string("<not a string>");
}

std::vector<uint8_t> Bytes(const IBuffer& b, int32_t from = 0, int32_t count = -1) {
    if (count < 0) count = b.size - from;
    return std::vector<uint8_t>(b.data + from, b.data + from + count);
}

class BufferCore : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        MemoryManager::Init();
        QuietErrorsTest::SetUp();
    }
};

// ---------------------------------------------------------------------------
// Kinds

TEST_F(BufferCore, AFixedBufferRefusesTheWriteThatDoesNotFit) {
    for (int32_t kind : {kBufferFixed, kBufferVBuffer}) {
        SCOPED_TRACE(kind);
        Buffer_Standard b(4, kind, 1);
        EXPECT_EQ(b.Write(kBufferU32, Value(7)), kBufferOk);
        EXPECT_EQ(b.Write(kBufferU32, Value(8)), kBufferFull);
        EXPECT_EQ(b.position, 4);
        EXPECT_EQ(b.size, 4);
        // A value that only partly fits is not written either.
        b.Seek(kBufferSeekStart, 2);
        EXPECT_EQ(b.Write(kBufferU32, Value(0x01020304)), kBufferFull);
        EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{7, 0, 0, 0}));
        EXPECT_EQ(b.position, 2);
    }
}

TEST_F(BufferCore, AGrowBufferDoublesUntilTheValueFits) {
    Buffer_Standard b(4, kBufferGrow, 1);
    EXPECT_EQ(b.Write(kBufferU32, Value(1)), kBufferOk);
    EXPECT_EQ(b.Write(kBufferU32, Value(2)), kBufferOk);
    EXPECT_EQ(b.size, 8);
    EXPECT_EQ(b.Write(kBufferString, Value("abcdefgh")), kBufferOk);  // 9 bytes at 8: 16 is not enough
    EXPECT_EQ(b.size, 32);
    EXPECT_EQ(b.position, 17);
    EXPECT_EQ(b.usedSize, 17);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data + 8)), "abcdefgh");
    EXPECT_EQ(b.data[0], 1);
    EXPECT_EQ(b.data[4], 2);
}

TEST_F(BufferCore, AnEmptyGrowBufferGrowsToTheSizeNeeded) {
    Buffer_Standard empty;
    EXPECT_EQ(empty.type, kBufferGrow);
    EXPECT_EQ(empty.alignment, 1);
    EXPECT_EQ(empty.Write(kBufferU32, Value(9)), kBufferOk);
    EXPECT_EQ(empty.size, 4);
    EXPECT_EQ(empty.Write(kBufferU8, Value(1)), kBufferOk);  // then doubling
    EXPECT_EQ(empty.size, 8);

    Buffer_Standard zero(0, kBufferGrow, 1);
    const uint8_t bytes[3] = {1, 2, 3};
    EXPECT_EQ(zero.WriteBytes(kBufferU8, bytes, 3), kBufferOk);
    EXPECT_EQ(zero.size, 3);
    EXPECT_EQ(Bytes(zero), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(BufferCore, AWrapBufferContinuesAtTheStartAndShiftsTheAlignmentGrid) {
    Buffer_Standard b(10, kBufferWrap, 4);
    for (uint32_t v : {0x11111111u, 0x22222222u, 0xA4A3A2A1u}) EXPECT_EQ(b.Write(kBufferU32, Value(v)), kBufferOk);
    EXPECT_EQ(b.position, 2);
    EXPECT_EQ(b.wrapOffset, 2);
    EXPECT_EQ(b.data[8], 0xA1);
    EXPECT_EQ(b.data[9], 0xA2);
    EXPECT_EQ(b.data[0], 0xA3);
    EXPECT_EQ(b.data[1], 0xA4);
    // Every byte up to the end was written on the way round.
    EXPECT_EQ(b.usedSize, 10);
    // The next value sits on the shifted grid: position 2 is aligned now.
    EXPECT_EQ(b.Write(kBufferU8, Value(0x55)), kBufferOk);
    EXPECT_EQ(b.data[2], 0x55);

    // Reading back goes round the same way.
    b.Seek(kBufferSeekStart, 8);
    Value out;
    EXPECT_EQ(b.Read(kBufferU32, out.v), kBufferOk);
    EXPECT_EQ(out.v.Kind(), kKindInt64);
    EXPECT_EQ(out.v.i64, 0xA4A3A2A1);
    EXPECT_EQ(b.position, 2);
    EXPECT_EQ(b.wrapOffset, 2);
}

TEST_F(BufferCore, AFastBufferTakesBytesOnly) {
    Buffer_Fast b(2, kBufferFast, 1);
    EXPECT_EQ(b.Write(kBufferU16, Value(1)), kBufferNotBytes);
    EXPECT_EQ(b.Write(kBufferU8, Value(258)), kBufferOk);
    EXPECT_EQ(b.Write(kBufferU8, Value(-1)), kBufferOk);
    EXPECT_EQ(b.Write(kBufferU8, Value(3)), kBufferFull);
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{2, 255}));
    EXPECT_EQ(b.usedSize, 2);

    b.Seek(kBufferSeekStart, 0);
    Value out;
    EXPECT_EQ(b.Read(kBufferS8, out.v), kBufferNotBytes);
    EXPECT_EQ(out.v.Kind(), kKindReal);
    EXPECT_EQ(out.v.real, 0);
    EXPECT_EQ(b.Read(kBufferU8, out.v), kBufferOk);
    EXPECT_EQ(out.v.Kind(), kKindReal);  // a number, not an int32
    EXPECT_EQ(out.v.real, 2);
    EXPECT_EQ(b.Read(kBufferU8, out.v), kBufferOk);
    EXPECT_EQ(out.v.real, 255);
    EXPECT_EQ(b.Read(kBufferU8, out.v), kBufferFull);  // outside: no -3, no error
    EXPECT_EQ(out.v.real, 0);

    b.Peek(1, kBufferU8, out.v);
    EXPECT_EQ(out.v.real, 255);
    b.Peek(2, kBufferU8, out.v);
    EXPECT_EQ(out.v.real, 0);
    b.Poke(0, kBufferU16, Value(9));  // not a byte: nothing
    b.Poke(2, kBufferU8, Value(9));   // outside: nothing
    b.Poke(1, kBufferU8, Value(7));
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{2, 7}));
    EXPECT_TRUE(fatalErrors.empty());
}

// ---------------------------------------------------------------------------
// Data types

TEST_F(BufferCore, EachTypeHasItsBytesAndReadsBackAsItsKind) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct Case {
        int32_t type;
        Value value;
        std::vector<uint8_t> bytes;
        uint32_t kind;    // of the value read back
        double readBack;  // as a double (int64 values compared exactly below)
    } cases[] = {
        {kBufferU8, 300.0, {0x2C}, kKindInt32, 44},
        {kBufferS8, -1.0, {0xFF}, kKindInt32, -1},
        {kBufferU16, 65535.0, {0xFF, 0xFF}, kKindInt32, 65535},
        {kBufferS16, -2.0, {0xFE, 0xFF}, kKindInt32, -2},
        {kBufferU32, 4294967295.0, {0xFF, 0xFF, 0xFF, 0xFF}, kKindInt64, 4294967295.0},
        {kBufferS32, -1.0, {0xFF, 0xFF, 0xFF, 0xFF}, kKindInt32, -1},
        {kBufferF16, 1.0, {0x00, 0x3C}, kKindReal, 1.0},
        {kBufferF16, 65520.0, {0x00, 0x7C}, kKindReal, HUGE_VAL},
        {kBufferF16, nan, {0x00, 0x7E}, kKindReal, nan},
        {kBufferF16, -0.5, {0x00, 0xB8}, kKindReal, -0.5},
        {kBufferF32, 1.5, {0x00, 0x00, 0xC0, 0x3F}, kKindReal, 1.5},
        {kBufferF64, -2.0, {0, 0, 0, 0, 0, 0, 0, 0xC0}, kKindReal, -2.0},
        {kBufferBool, 5.0, {0x01}, kKindInt32, 1},
        {kBufferBool, 0.0, {0x00}, kKindInt32, 0},
        {kBufferU64, 1099511627781.0, {5, 0, 0, 0, 0, 1, 0, 0}, kKindInt64, 1099511627781.0},
        {kBufferString, "abc", {'a', 'b', 'c', 0}, kKindString, 0},
        {kBufferText, "abc", {'a', 'b', 'c'}, kKindString, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " value " << Text(c.value) << c.value.v.real);
        Buffer_Standard b(16, kBufferFixed, 1);
        ASSERT_EQ(b.Write(c.type, c.value), kBufferOk);
        EXPECT_EQ(b.position, static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(b.usedSize, static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(Bytes(b, 0, static_cast<int32_t>(c.bytes.size())), c.bytes);
        if (c.type != kBufferString && c.type != kBufferText) {
            EXPECT_EQ(Buffer_TypeSize(c.type), static_cast<int32_t>(c.bytes.size()));
        }

        b.Seek(kBufferSeekStart, 0);
        Value out;
        ASSERT_EQ(b.Read(c.type, out.v), kBufferOk);
        EXPECT_EQ(out.v.Kind(), c.kind);
        if (c.kind == kKindString) {
            EXPECT_EQ(Text(out.v), "abc");
            EXPECT_EQ(b.position, 4);  // buffer_text reads as buffer_string: one past the terminator
        } else if (c.kind == kKindInt64) {
            EXPECT_EQ(out.v.i64, static_cast<int64_t>(c.readBack));
        } else if (c.kind == kKindInt32) {
            EXPECT_EQ(out.v.i32, static_cast<int32_t>(c.readBack));
        } else if (std::isnan(c.readBack)) {
            EXPECT_TRUE(std::isnan(out.v.real));
        } else {
            EXPECT_EQ(out.v.real, c.readBack);
        }
        // Peek gives the same without moving.
        if (c.kind != kKindString) {
            Value peeked;
            b.Peek(0, c.type, peeked.v);
            EXPECT_EQ(peeked.v.Kind(), out.v.Kind());
            EXPECT_EQ(peeked.v.bits, out.v.bits);
        }
    }
    EXPECT_TRUE(fatalErrors.empty());
}

// A number in a byte-aligned buffer that does not wrap takes the inline
// path; alignment 2 sends the same write and read through the general one.
// Both give the same bytes, positions, results and values read back, for
// every fixed-size type and numbers at and past each type's edges; a value
// that ends at the buffer's end fits, one byte more does not, and a read
// that would pass the end is outside. A read into a value holding a text
// releases the text.
TEST_F(BufferCore, TheInlineTypedPathMatchesTheGeneralOne) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double numbers[] = {0.0,  -0.0, 0.7,   -0.7,   255.5, 256.0, -129.9, 65535.9, 65536.0, -32769.0,
                              2147483648.0, -2147483649.0, 4294967297.5, 9.3e18, -9.3e18, 9223372036854775807.0,
                              -9223372036854775808.0, 1e300, -1e300, inf, -inf, nan, 1.0 / 3, 6.1e-5, 70000.0};
    const int32_t types[] = {kBufferU8,  kBufferS8,  kBufferU16, kBufferS16,  kBufferU32, kBufferS32,
                             kBufferF16, kBufferF32, kBufferF64, kBufferBool, kBufferU64};
    for (const int32_t t : types)
        for (const double d : numbers) {
            SCOPED_TRACE(testing::Message() << "type " << t << " value " << d);
            Buffer_Standard inlined(16, kBufferFixed, 1), general(16, kBufferFixed, 2);
            const Value v(d);
            ASSERT_EQ(inlined.Write(t, v), kBufferOk);
            ASSERT_EQ(general.Write(t, v), kBufferOk);
            EXPECT_EQ(Bytes(inlined), Bytes(general));
            // The integer types hold the low bytes of the script truncation.
            if (t != kBufferF16 && t != kBufferF32 && t != kBufferF64 && t != kBufferBool) {
                const int64_t whole = t == kBufferU64 ? Real_ToInt64(d) : int64_t{Real_ToInt64Low32(d)};
                uint8_t expected[8];
                std::memcpy(expected, &whole, sizeof expected);
                const int32_t n = Buffer_TypeSize(t);
                EXPECT_EQ(Bytes(inlined, 0, n), std::vector<uint8_t>(expected, expected + n));
            }
            EXPECT_EQ(inlined.position, general.position);
            EXPECT_EQ(inlined.usedSize, general.usedSize);
            // Into a value that holds a string (released first) and into a number.
            for (const Value& start : {Value("held"), Value(5.0)}) {
                inlined.Seek(kBufferSeekStart, 0);
                general.Seek(kBufferSeekStart, 0);
                Value a(start), b(start);
                ASSERT_EQ(inlined.Read(t, a.v), general.Read(t, b.v));
                EXPECT_EQ(a.v.Kind(), b.v.Kind());
                EXPECT_EQ(a.v.flags, 0u);
                EXPECT_EQ(a.v.bits, b.v.bits);
                EXPECT_EQ(inlined.position, general.position);
            }
        }
    // At the end: the last value that fits, then one byte too many.
    for (const int32_t t : types) {
        SCOPED_TRACE(testing::Message() << "type " << t);
        const int32_t n = Buffer_TypeSize(t);
        Buffer_Standard exact(n, kBufferFixed, 1), shortOne(n - 1 > 0 ? n - 1 : 1, kBufferFixed, 1);
        EXPECT_EQ(exact.Write(t, Value(7.0)), kBufferOk);
        EXPECT_EQ(exact.position, n);
        EXPECT_EQ(exact.Write(t, Value(7.0)), kBufferFull);
        if (n > 1) {
            EXPECT_EQ(shortOne.Write(t, Value(7.0)), kBufferFull);
            EXPECT_EQ(shortOne.position, 0);
            EXPECT_EQ(shortOne.usedSize, 0);
        }
        exact.Seek(kBufferSeekStart, 1);
        Value out(5.0);
        if (n > 1) {
            EXPECT_EQ(exact.Read(t, out.v), -1);
            EXPECT_EQ(out.v.Kind(), kKindReal);
            EXPECT_EQ(out.v.real, kBufferReadOutside);
            EXPECT_EQ(exact.position, 1);
        }
        exact.Seek(kBufferSeekStart, 0);
        EXPECT_EQ(exact.Read(t, out.v), kBufferOk);
        EXPECT_EQ(exact.position, n);
    }
    EXPECT_TRUE(fatalErrors.empty());
}

// Runs of mixed typed values, as a script writes a record after another:
// through a grow buffer from one byte (each growth in the middle of a run), up
// to the last byte of a fixed one, and around a wrap buffer; read back into
// plain numbers they are the values written, in the bytes a plain copy makes.
TEST_F(BufferCore, RunsOfTypedValuesThroughGrowFixedAndWrapBuffers) {
    const int32_t types[] = {kBufferU8, kBufferU16, kBufferS32, kBufferF32, kBufferF64,
                             kBufferU32, kBufferS16, kBufferU64, kBufferF16, kBufferS8};
    std::vector<int32_t> run;
    std::vector<double> values;
    std::vector<uint8_t> expected;
    for (int i = 0; i < 200; ++i) {
        const int32_t t = types[i % 10];
        const double d = t == kBufferF16 ? 0.5 * (i % 9) : t == kBufferF32 || t == kBufferF64 ? i / 4.0 : i % 100;
        run.push_back(t);
        values.push_back(d);
        uint8_t bytes[8] = {};
        const int64_t whole = static_cast<int64_t>(d);
        const float f = static_cast<float>(d);
        const uint16_t h = Half_FromFloat(std::bit_cast<uint32_t>(f));
        const void* from = &whole;
        if (t == kBufferF64) from = &d;
        if (t == kBufferF32) from = &f;
        if (t == kBufferF16) from = &h;
        std::memcpy(bytes, from, static_cast<size_t>(Buffer_TypeSize(t)));
        expected.insert(expected.end(), bytes, bytes + Buffer_TypeSize(t));
    }
    const int32_t total = static_cast<int32_t>(expected.size());
    const auto readBack = [&](IBuffer& b, const char* what) {
        SCOPED_TRACE(what);
        b.Seek(kBufferSeekStart, 0);
        for (size_t i = 0; i < run.size(); ++i) {
            Value out(-1.0);
            ASSERT_EQ(b.Read(run[i], out.v), kBufferOk) << i;
            const double got = out.v.Kind() == kKindReal ? out.v.real : static_cast<double>(out.v.i64);
            ASSERT_EQ(got, values[i]) << i << " type " << run[i];
        }
    };
    Buffer_Standard grow(1, kBufferGrow, 1), fixed(total, kBufferFixed, 1), wrap(total - 5, kBufferWrap, 1);
    for (IBuffer* b : {static_cast<IBuffer*>(&grow), static_cast<IBuffer*>(&fixed)}) {
        for (size_t i = 0; i < run.size(); ++i) ASSERT_EQ(b->Write(run[i], Value(values[i])), kBufferOk) << i;
        EXPECT_EQ(b->position, total);
        EXPECT_EQ(b->usedSize, total);
        EXPECT_EQ(Bytes(*b, 0, total), expected);
    }
    readBack(grow, "grow");
    readBack(fixed, "fixed");
    // The fixed buffer is full: the next value is refused and nothing moves.
    fixed.Seek(kBufferSeekStart, total);
    EXPECT_EQ(fixed.Write(kBufferU8, Value(1.0)), kBufferFull);
    Value past(9.0);
    EXPECT_EQ(fixed.Read(kBufferU8, past.v), -1);
    EXPECT_EQ(past.v.real, kBufferReadOutside);
    EXPECT_EQ(fixed.position, total);
    // The wrap buffer ends five bytes short: the last values come round to its
    // start, so its first bytes are the last ones written.
    for (size_t i = 0; i < run.size(); ++i) ASSERT_EQ(wrap.Write(run[i], Value(values[i])), kBufferOk) << i;
    EXPECT_EQ(wrap.position, 5);
    EXPECT_EQ(Bytes(wrap, 0, 5), std::vector<uint8_t>(expected.end() - 5, expected.end()));
    EXPECT_EQ(Bytes(wrap, 5, total - 10), std::vector<uint8_t>(expected.begin() + 5, expected.end() - 5));
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(BufferCore, UnknownTypesAndUnconvertibleValues) {
    Buffer_Standard b(8, kBufferFixed, 1);
    for (int32_t type : {0, 14, -1}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(b.Write(type, Value(1)), kBufferBadType);
        Value out(5.0);
        EXPECT_EQ(b.Read(type, out.v), -1);
        EXPECT_EQ(out.v.Kind(), kKindReal);
        EXPECT_EQ(out.v.real, 0);
        Value peeked(5.0);
        b.Peek(0, type, peeked.v);
        EXPECT_EQ(peeked.v.real, 0);
        b.Poke(0, type, Value(9));
        EXPECT_EQ(b.WriteBytes(type == 0 ? kBufferS8 : type, "x", 1), kBufferNotBytes);
    }
    EXPECT_EQ(b.position, 0);
    EXPECT_EQ(b.usedSize, 0);
    EXPECT_TRUE(fatalErrors.empty());
    // A text that is no number raises the argument conversion's error.
    EXPECT_EQ(b.Write(kBufferU8, Value("abc")), kBufferOk);
    ASSERT_EQ(fatalErrors.size(), 1u);
    EXPECT_NE(fatalErrors[0].find("incorrect type (string)"), std::string::npos) << fatalErrors[0];
}

TEST_F(BufferCore, StringsReadUpToTheTerminatorOrTheEnd) {
    Buffer_Standard b(5, kBufferFixed, 1);
    ASSERT_EQ(b.Write(kBufferText, Value("xyabc")), kBufferOk);
    b.Seek(kBufferSeekStart, 2);
    Value out;
    EXPECT_EQ(b.Read(kBufferString, out.v), kBufferOk);
    EXPECT_EQ(Text(out.v), "abc");
    EXPECT_EQ(b.position, 6);  // one past the end
    EXPECT_EQ(b.Read(kBufferString, out.v), -1);
    EXPECT_EQ(out.v.real, kBufferReadOutside);

    // The helpers of the file layer: a null text goes as the byte 4.
    Buffer_Standard g(1, kBufferGrow, 1);
    EXPECT_EQ(g.WriteString(nullptr), kBufferOk);
    EXPECT_EQ(g.WriteString("hi"), kBufferOk);
    EXPECT_EQ(Bytes(g, 0, 5), (std::vector<uint8_t>{4, 0, 'h', 'i', 0}));
    g.Seek(kBufferSeekStart, 2);
    char* read = g.ReadString();
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read, "hi");
    MM_FREE(read);
    g.Seek(kBufferSeekEnd, 0);
    EXPECT_EQ(g.ReadString(), nullptr);  // outside
}

// A read text is a new string of the bytes up to the terminator or the end,
// whatever they are (multi-byte characters, invalid bytes), its length the
// bytes' count, held once, the record and its text in one block; a copy
// shares it; the value it replaces is released.
TEST_F(BufferCore, ReadTextsAreNewStringsOfTheirBytes) {
    const struct {
        std::string bytes;  // written as they are, then read from 0
        int32_t type;
        std::string expected;
    } cases[] = {
        {std::string("abc\0def", 7), kBufferString, "abc"},
        {std::string("\0x", 2), kBufferString, ""},
        {"h\xC3\xA9llo \xE2\x82\xAC", kBufferText, "h\xC3\xA9llo \xE2\x82\xAC"},  // no terminator: to the end
        {std::string("\xFF\xC3(\x80\0", 5), kBufferString, "\xFF\xC3(\x80"},
        {std::string(600, 'q'), kBufferText, std::string(600, 'q')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Buffer_Standard b(static_cast<int32_t>(c.bytes.size()), kBufferFixed, 1);
        std::memcpy(b.data, c.bytes.data(), c.bytes.size());
        Value out("held before");
        ASSERT_EQ(b.Read(c.type, out.v), kBufferOk);
        ASSERT_EQ(out.v.Kind(), kKindString);
        ASSERT_NE(out.v.str, nullptr);
        EXPECT_EQ(std::string(out.v.str->text, static_cast<size_t>(out.v.str->length)), c.expected);
        EXPECT_EQ(out.v.str->text[out.v.str->length], '\0');
        EXPECT_EQ(out.v.str->refCount, 1);
        EXPECT_TRUE(out.v.str->TextInline());
        EXPECT_EQ(b.position, static_cast<int32_t>(c.expected.size()) + 1);
        Value copy(out);
        EXPECT_EQ(copy.v.str, out.v.str);
        EXPECT_EQ(out.v.str->refCount, 2);
        // A second read replaces the first result; the copy keeps it.
        b.Seek(kBufferSeekStart, 0);
        ASSERT_EQ(b.Read(c.type, out.v), kBufferOk);
        EXPECT_NE(copy.v.str, out.v.str);
        EXPECT_EQ(copy.v.str->refCount, 1);
        EXPECT_EQ(Text(copy.v), Text(out.v));
    }
}

TEST_F(BufferCore, ReadingOutsideGivesMinusThreeAndKeepsThePosition) {
    Buffer_Standard b(6, kBufferFixed, 1);
    b.Seek(kBufferSeekStart, 4);
    Value out;
    EXPECT_EQ(b.Read(kBufferU32, out.v), -1);
    EXPECT_EQ(out.v.Kind(), kKindReal);
    EXPECT_EQ(out.v.real, kBufferReadOutside);
    EXPECT_EQ(b.position, 4);
    EXPECT_EQ(b.Read(kBufferU16, out.v), kBufferOk);
    EXPECT_EQ(b.Read(kBufferU8, out.v), -1);
    EXPECT_EQ(out.v.real, kBufferReadOutside);
}

// ---------------------------------------------------------------------------
// Alignment

TEST_F(BufferCore, AlignmentRequestsRoundUpToAPowerOfTwo) {
    const int32_t cases[][2] = {{-5, 1}, {0, 1}, {1, 1},     {2, 2},       {3, 4},       {200, 256},
                                {257, 512}, {511, 512}, {512, 512}, {513, 1024}, {1024, 1024}, {5000, 1024}};
    for (const auto& [request, expected] : cases) {
        SCOPED_TRACE(request);
        EXPECT_EQ(Buffer_RoundAlignment(request), expected);
        Buffer_Standard b(3, kBufferFixed, request);
        EXPECT_EQ(b.alignment, expected);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data) % static_cast<uintptr_t>(expected), 0u);
        EXPECT_EQ(b.allocatedSize, 3 + expected);
        EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0, 0, 0}));
    }
}

TEST_F(BufferCore, TypedWritesAndReadsAlignButPeeksPokesAndRawBytesDoNot) {
    Buffer_Standard b(12, kBufferFixed, 4);
    EXPECT_EQ(b.Write(kBufferU8, Value(1)), kBufferOk);
    EXPECT_EQ(b.Write(kBufferU8, Value(2)), kBufferOk);
    EXPECT_EQ(b.data[0], 1);
    EXPECT_EQ(b.data[4], 2);
    EXPECT_EQ(b.usedSize, 5);
    EXPECT_EQ(b.WriteBytes(kBufferU8, "\x09", 1), kBufferOk);  // at 5, unaligned
    EXPECT_EQ(b.data[5], 9);
    EXPECT_EQ(b.position, 6);
    b.Poke(7, kBufferU8, Value(3));
    EXPECT_EQ(b.data[7], 3);
    EXPECT_EQ(b.usedSize, 8);

    b.Seek(kBufferSeekStart, 1);
    Value out;
    EXPECT_EQ(b.Read(kBufferU8, out.v), kBufferOk);  // aligned up to 4
    EXPECT_EQ(out.v.i32, 2);
    EXPECT_EQ(b.position, 5);
    b.Peek(5, kBufferU8, out.v);
    EXPECT_EQ(out.v.i32, 9);
    // Alignment past the end of a fixed buffer: full.
    b.Seek(kBufferSeekStart, 9);
    EXPECT_EQ(b.Write(kBufferU8, Value(1)), kBufferFull);
    EXPECT_EQ(b.position, 12);
}

// ---------------------------------------------------------------------------
// Peek, poke, seek

TEST_F(BufferCore, PeekAndPokeRanges) {
    Buffer_Standard b(10, kBufferFixed, 1);
    Value untouched(42.0);
    b.Peek(-1, kBufferU8, untouched.v);
    EXPECT_EQ(untouched.v.real, 42);
    b.Peek(7, kBufferU32, untouched.v);  // 7 + 4 > 10
    EXPECT_EQ(untouched.v.real, 42);
    b.Peek(6, kBufferString, untouched.v);
    EXPECT_EQ(untouched.v.Kind(), kKindReal);
    EXPECT_EQ(untouched.v.real, 0);

    b.Poke(7, kBufferU32, Value(0x01010101));  // size - 3: nothing partial
    b.Poke(-1, kBufferU8, Value(1));
    EXPECT_EQ(b.usedSize, 0);
    EXPECT_EQ(Bytes(b), std::vector<uint8_t>(10, 0));
    b.Poke(6, kBufferU32, Value(0x04030201));
    EXPECT_EQ(Bytes(b, 6, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(b.usedSize, 10);
    b.Poke(0, kBufferString, Value("ab"));
    EXPECT_EQ(Bytes(b, 0, 3), (std::vector<uint8_t>{'a', 'b', 0}));
    EXPECT_EQ(b.position, 0);

    // A wrap buffer brings the offset inside and continues at 0.
    Buffer_Standard w(4, kBufferWrap, 1);
    w.Poke(7, kBufferU16, Value(0x0201));
    EXPECT_EQ(Bytes(w), (std::vector<uint8_t>{2, 0, 0, 1}));
    EXPECT_EQ(w.usedSize, 4);
    Value out;
    w.Peek(11, kBufferU16, out.v);
    EXPECT_EQ(out.v.i32, 0x0201);
    w.Peek(2, kBufferU64, out.v);  // longer than the buffer: round more than once
    EXPECT_EQ(out.v.i64, 0x0002010000020100);
}

TEST_F(BufferCore, SeekBases) {
    const struct Case {
        int32_t kind;
        int32_t start;
        int32_t base;
        int32_t offset;
        int32_t position;
        int32_t wrapOffset;
    } cases[] = {
        {kBufferFixed, 5, kBufferSeekEnd, 3, 7, 0},
        {kBufferFixed, 5, kBufferSeekEnd, 20, 0, 0},
        {kBufferFixed, 5, kBufferSeekEnd, -4, 10, 0},
        {kBufferFixed, 5, kBufferSeekStart, -5, 0, 0},
        {kBufferFixed, 5, kBufferSeekStart, 50, 50, 0},  // no upper bound
        {kBufferFixed, 5, kBufferSeekRelative, -9, 0, 0},
        {kBufferFixed, 5, kBufferSeekRelative, 3, 8, 0},
        {kBufferFixed, 5, 7, 3, 5, 0},                     // unknown base
        {kBufferWrap, 5, kBufferSeekRelative, 7, 2, 2},    // past the end once: phase 10 mod 4
        {kBufferWrap, 5, kBufferSeekRelative, 27, 2, 2},   // three turns: 30 mod 4
        {kBufferWrap, 5, kBufferSeekRelative, -7, 8, 2},   // back over the start: phase (4 - 2) mod 4
        {kBufferWrap, 5, kBufferSeekRelative, -27, 8, 2},  // three turns back: 6 mod 4
        {kBufferWrap, 5, kBufferSeekRelative, -17, 8, 0},  // two turns back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.base << " " << c.offset);
        Buffer_Standard b(10, c.kind, 4);
        b.Seek(kBufferSeekStart, c.start);
        EXPECT_EQ(b.Seek(c.base, c.offset), c.position);
        EXPECT_EQ(b.position, c.position);
        EXPECT_EQ(b.wrapOffset, c.wrapOffset);
    }
}

// ---------------------------------------------------------------------------
// Raw blocks, resizing and limits

TEST_F(BufferCore, WriteBytesGrowsOnlyGrowBuffers) {
    Buffer_Standard fixed(4, kBufferFixed, 1);
    EXPECT_EQ(fixed.WriteBytes(kBufferU8, "abcde", 5), kBufferFull);
    EXPECT_EQ(fixed.usedSize, 0);
    Buffer_Standard wrap(4, kBufferWrap, 1);
    EXPECT_EQ(wrap.WriteBytes(kBufferU8, "abcde", 5), kBufferFull);
    Buffer_Standard grow(4, kBufferGrow, 1);
    EXPECT_EQ(grow.WriteBytes(kBufferU8, "abcde", 5), kBufferOk);
    EXPECT_EQ(grow.size, 8);  // max(2 x size, needed)
    EXPECT_EQ(grow.WriteBytes(kBufferU8, "0123456789", 10), kBufferOk);
    EXPECT_EQ(grow.size, 16);
    EXPECT_EQ(grow.WriteBytes(kBufferU8, "0123456789abcdefghijklmnopqrstuvwxyz", 36), kBufferOk);
    EXPECT_EQ(grow.size, 51);
    EXPECT_EQ(grow.usedSize, 51);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(grow.data), 15), "abcde0123456789");
}

TEST_F(BufferCore, BlockReadsAndWritesClampOrWrap) {
    Buffer_Standard fixed(6, kBufferFixed, 1);
    EXPECT_EQ(fixed.WriteBlock("abcd", 2, 2), 4);
    EXPECT_EQ(fixed.WriteBlock("wxyz", 1, 4), 2);  // clamped
    EXPECT_EQ(fixed.WriteBlock("q", 1, 1), 0);     // at the end
    EXPECT_EQ(fixed.WriteBlock(nullptr, 1, 1), 0);
    EXPECT_EQ(fixed.WriteBlock("q", 0, 1), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(fixed.data), 6), "abcdwx");
    EXPECT_EQ(fixed.usedSize, 6);
    fixed.Seek(kBufferSeekStart, 3);
    char out[8] = {};
    EXPECT_EQ(fixed.ReadBlock(out, 1, 8), 3);
    EXPECT_STREQ(out, "dwx");
    EXPECT_EQ(fixed.ReadBlock(out, 1, 8), 0);
    EXPECT_EQ(fixed.ReadBlock(out, INT64_MAX, 4), 0);  // at the end whatever the size

    Buffer_Standard wrap(4, kBufferWrap, 1);
    wrap.Seek(kBufferSeekStart, 3);
    EXPECT_EQ(wrap.WriteBlock("123456", 1, 6), 6);
    EXPECT_EQ(wrap.position, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(wrap.data), 4), "6345");
    EXPECT_EQ(wrap.usedSize, 4);
    char round[7] = {};
    EXPECT_EQ(wrap.ReadBlock(round, 2, 3), 6);
    EXPECT_STREQ(round, "345634");
    EXPECT_EQ(wrap.position, 3);

    Buffer_Standard grow(2, kBufferGrow, 1);
    grow.Seek(kBufferSeekStart, 1);
    EXPECT_EQ(grow.WriteBlock("hello", 1, 5), 5);
    EXPECT_EQ(grow.size, 6);  // exactly position + n
    EXPECT_EQ(grow.position, 6);
}

TEST_F(BufferCore, ResizeKeepsTheCommonPartAndResetsAPositionOutside) {
    Buffer_Standard b(8, kBufferFixed, 16);
    b.WriteBytes(kBufferU8, "abcdefgh", 8);
    ASSERT_TRUE(b.Resize(4));
    EXPECT_EQ(b.size, 4);
    EXPECT_EQ(b.position, 0);
    EXPECT_EQ(b.usedSize, 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data), 4), "abcd");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data) % 16, 0u);
    EXPECT_EQ(b.allocatedSize, 20);
    b.Seek(kBufferSeekStart, 3);
    ASSERT_TRUE(b.Resize(10));
    EXPECT_EQ(b.position, 3);
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(b.Resize(-1));
    EXPECT_EQ(b.size, 10);

    // Over caller's bytes the first resize takes a block of its own.
    uint8_t outside[3] = {7, 8, 9};
    Buffer_Standard over(outside, 3, kBufferFixed, 1, false);
    EXPECT_EQ(over.data, outside);
    ASSERT_TRUE(over.Resize(5));
    EXPECT_NE(over.data, outside);
    EXPECT_TRUE(over.ownsData);
    EXPECT_EQ(Bytes(over), (std::vector<uint8_t>{7, 8, 9, 0, 0}));
}

TEST_F(BufferCore, BlocksPastTheLargestSizeAreRefused) {
    EXPECT_TRUE(Buffer_BlockFits(0, 1));
    EXPECT_TRUE(Buffer_BlockFits(INT32_MAX - 1024, 1024));
    EXPECT_FALSE(Buffer_BlockFits(INT32_MAX - 1023, 1024));
    EXPECT_FALSE(Buffer_BlockFits(INT32_MAX, 1));
    EXPECT_FALSE(Buffer_BlockFits(-1, 1));
    EXPECT_FALSE(Buffer_BlockFits(int64_t{1} << 40, 1));

    Buffer_Standard huge(INT32_MAX, kBufferFixed, 2);  // cannot be had: an empty buffer
    EXPECT_EQ(huge.size, 0);
    EXPECT_EQ(huge.data, nullptr);
    EXPECT_EQ(huge.Write(kBufferU8, Value(1)), kBufferFull);

    // Growth that would pass the limit fails as a full buffer, allocating nothing.
    Buffer_Standard grow(4, kBufferGrow, 1);
    grow.Seek(kBufferSeekStart, INT32_MAX - 2);
    EXPECT_EQ(grow.Write(kBufferU32, Value(1)), kBufferFull);
    EXPECT_EQ(grow.WriteBytes(kBufferU8, "abcd", 4), kBufferFull);
    EXPECT_EQ(grow.size, 4);
    EXPECT_FALSE(grow.Resize(INT32_MAX));
    EXPECT_EQ(grow.size, 4);
}

// What the moved hook saw: the buffer, its block then, and the new block.
struct MovedCall {
    IBuffer* buffer;
    const uint8_t* oldData;
    std::string oldBytes;
    const uint8_t* newData;
    int32_t newSize;
};
std::vector<MovedCall> g_moved;
void RecordMove(IBuffer* buffer, const uint8_t* newData, int32_t newSize) {
    // The old block must still be readable here.
    g_moved.push_back({buffer, buffer->data, std::string(reinterpret_cast<const char*>(buffer->data), 4), newData,
                       newSize});
}

TEST_F(BufferCore, ABufferHeldByASoundTellsTheMovedHookBeforeItsOldBlockGoes) {
    g_moved.clear();
    const BufferMovedHook previous = Buffer_SetMovedHook(RecordMove);
    Buffer_Standard b(4, kBufferGrow, 1);
    ASSERT_EQ(b.WriteBytes(kBufferU8, "abcd", 4), kBufferOk);
    const uint8_t* held = b.data;
    b.useCount = 1;
    b.soundHolds = 1;
    ASSERT_TRUE(b.Resize(64));
    // A growing write moves the block again.
    b.Seek(kBufferSeekStart, 62);
    EXPECT_EQ(b.Write(kBufferU64, Value(1)), kBufferOk);
    ASSERT_EQ(g_moved.size(), 2u);
    EXPECT_EQ(g_moved[0].buffer, &b);
    EXPECT_EQ(g_moved[0].oldData, held);
    EXPECT_EQ(g_moved[0].oldBytes, "abcd");
    EXPECT_EQ(g_moved[0].newSize, 64);
    EXPECT_EQ(g_moved[1].oldData, g_moved[0].newData);
    EXPECT_EQ(g_moved[1].newData, b.data);
    EXPECT_EQ(g_moved[1].newSize, b.size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data), 4), "abcd");
    // Without a sound holding it, a move tells nobody.
    b.soundHolds = 0;
    b.useCount = 0;
    ASSERT_TRUE(b.Resize(8));
    EXPECT_EQ(g_moved.size(), 2u);
    Buffer_SetMovedHook(previous);
}

// ---------------------------------------------------------------------------
// Range copies

TEST_F(BufferCore, CopyFromMemoryFollowsTheSourceAndDestinationRules) {
    const struct Case {
        const char* name;
        int32_t kind;
        int32_t size;
        int32_t sourceOffset;
        int32_t count;
        int32_t destinationOffset;
        bool mayGrow;
        bool sourceWraps;
        int32_t result;
        const char* contents;  // '.' for a zero byte
        int32_t used;
    } cases[] = {
        {"whole source", kBufferFixed, 8, 0, -1, 1, false, false, 6, ".abcde..", 6},
        {"clamped to the destination", kBufferFixed, 4, 0, -1, 1, false, false, 4, ".abc", 4},
        {"negative destination counts as 0", kBufferFixed, 8, 1, 2, -3, false, false, 2, "bc......", 2},
        {"destination at the end", kBufferFixed, 4, 0, -1, 4, false, false, -1, "....", 0},
        {"source offset clamped", kBufferFixed, 8, 9, -1, 0, false, false, 1, "e.......", 1},
        {"negative source offset clamped", kBufferFixed, 8, -2, 2, 0, false, false, 2, "ab......", 2},
        {"grow to exactly the end", kBufferGrow, 2, 0, -1, 3, true, false, 8, "...abcde", 8},
        {"grow not allowed", kBufferGrow, 2, 0, -1, 0, false, false, 2, "ab", 2},
        {"destination wraps", kBufferWrap, 4, 0, 3, 2, false, false, 1, "c.ab", 4},
        {"destination wraps from a negative offset", kBufferWrap, 4, 0, 2, -1, false, false, 1, "b..a", 4},
        {"source wraps", kBufferFixed, 8, 3, 4, 0, false, true, 4, "deab....", 4},
        {"source wraps more than once", kBufferFixed, 12, -1, 12, 0, false, true, 12, "eabcdeabcdea", 12},
        {"both wrap", kBufferWrap, 3, 4, 4, 1, false, true, 2, "bca", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer_Standard b(c.size, c.kind, 1);
        EXPECT_EQ(IBuffer::CopyFromMemory(&b, "abcde", 5, c.sourceOffset, c.count, c.destinationOffset, c.mayGrow,
                                          c.kind == kBufferWrap, c.sourceWraps),
                  c.result);
        std::string contents(reinterpret_cast<char*>(b.data), static_cast<size_t>(b.size));
        for (char& ch : contents)
            if (ch == 0) ch = '.';
        EXPECT_EQ(contents, c.contents);
        EXPECT_EQ(b.usedSize, c.used);

        // The plain-memory form gives the same bytes and end.
        std::vector<uint8_t> plain(static_cast<size_t>(c.size), 0);
        if (!(c.mayGrow && c.kind == kBufferGrow)) {
            EXPECT_EQ(Buffer_CopyBytes(plain.data(), c.size, reinterpret_cast<const uint8_t*>("abcde"), 5,
                                       c.sourceOffset, c.count, c.destinationOffset, c.kind == kBufferWrap,
                                       c.sourceWraps),
                      c.result);
            EXPECT_EQ(plain, Bytes(b));
        }
    }
    Buffer_Standard b(4, kBufferFixed, 1);
    EXPECT_EQ(IBuffer::CopyFromMemory(nullptr, "a", 1, 0, -1, 0, false, false, false), -1);
    EXPECT_EQ(IBuffer::CopyFromMemory(&b, nullptr, 1, 0, -1, 0, false, false, false), -1);
    EXPECT_EQ(IBuffer::CopyFromMemory(&b, "a", 0, 0, -1, 0, false, false, false), -1);
    Buffer_Standard empty(0, kBufferFixed, 1);
    EXPECT_EQ(IBuffer::CopyFromMemory(&empty, "a", 1, 0, -1, 0, true, false, false), -1);
    EXPECT_EQ(Buffer_CopyBytes(nullptr, 4, reinterpret_cast<const uint8_t*>("a"), 1, 0, -1, 0, false, false), -1);
}

TEST_F(BufferCore, LoadFromMemoryGrowsGrowAndEmptyBuffersAndWrapsWrapBuffers) {
    Buffer_Standard grow(1, kBufferGrow, 1);
    EXPECT_TRUE(grow.LoadFromMemory("abc", 3, 0, -1, 2));
    EXPECT_EQ(grow.size, 5);
    EXPECT_EQ(grow.usedSize, 5);
    Buffer_Standard wrap(3, kBufferWrap, 1);
    EXPECT_TRUE(wrap.LoadFromMemory("abcd", 4, 0, -1, 2));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(wrap.data), 3), "bcd");
    EXPECT_FALSE(wrap.LoadFromMemory(nullptr, 4, 0, -1, 0));
}

// ---------------------------------------------------------------------------
// Half precision

uint32_t FloatBits(float f) { return std::bit_cast<uint32_t>(f); }

TEST_F(BufferCore, HalfFromFloatRoundsAndSaturates) {
    const struct Case {
        uint32_t floatBits;
        uint16_t half;
    } cases[] = {
        {FloatBits(0.0f), 0x0000},
        {FloatBits(-0.0f), 0x8000},
        {FloatBits(1.0f), 0x3C00},
        {FloatBits(-2.0f), 0xC000},
        {FloatBits(0.1f), 0x2E66},
        {FloatBits(65504.0f), 0x7BFF},                  // the largest half
        {FloatBits(65519.0f), 0x7BFF},                  // rounds down
        {FloatBits(65520.0f), 0x7C00},                  // rounds up into infinity
        {FloatBits(70000.0f), 0x7C00},                  // no half exponent: infinity, not a NaN pattern
        {FloatBits(131071.0f), 0x7C00},                 // rounds up out of the same range: not the sign bit
        {FloatBits(-100000.0f), 0xFC00},
        {FloatBits(131072.0f), 0x7C00},                 // 2^17
        {0x7F800000u, 0x7C00},                          // infinity
        {0xFF800000u, 0xFC00},
        {0x7FC00000u, 0x7E00},                          // a quiet NaN
        {0xFFC00001u, 0xFE00},
        {0x7F800001u, 0x7C00},                          // a signalling NaN
        {FloatBits(std::ldexp(1.0f, -14)), 0x0400},     // the smallest normal half
        {0x387FF000u, 0x0400},                          // just below it, rounding up into it
        {FloatBits(std::ldexp(1.0f, -24)), 0x0001},     // the smallest denormal
        {FloatBits(std::ldexp(1.0f, -15)), 0x0200},
        {FloatBits(std::ldexp(1.0f, -25)), 0x0000},
        {FloatBits(std::ldexp(1.0f, -40)), 0x0000},
        {FloatBits(-std::ldexp(1.0f, -40)), 0x8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.floatBits);
        EXPECT_EQ(Half_FromFloat(c.floatBits), c.half);
    }
}

TEST_F(BufferCore, HalfToFloatWidensExactlyAndEveryHalfRoundTrips) {
    EXPECT_EQ(Half_ToFloat(0x3C00), FloatBits(1.0f));
    EXPECT_EQ(Half_ToFloat(0x8000), 0x80000000u);
    EXPECT_EQ(Half_ToFloat(0x0001), FloatBits(std::ldexp(1.0f, -24)));
    EXPECT_EQ(Half_ToFloat(0x03FF), FloatBits(std::ldexp(1023.0f, -24)));
    EXPECT_EQ(Half_ToFloat(0x7BFF), FloatBits(65504.0f));
    EXPECT_EQ(Half_ToFloat(0x7C00), 0x7F800000u);
    EXPECT_EQ(Half_ToFloat(0xFC00), 0xFF800000u);
    EXPECT_EQ(Half_ToFloat(0x7E00), 0x7FC00000u);
    EXPECT_EQ(Half_ToFloat(0x7C01), 0x7F802000u);  // the mantissa is kept
    int mismatches = 0;
    for (uint32_t h = 0; h < 0x10000; ++h) {
        const bool nan = (h & 0x7C00) == 0x7C00 && (h & 0x3FF) != 0;
        if (nan) continue;
        const float widened = std::bit_cast<float>(Half_ToFloat(static_cast<uint16_t>(h)));
        if (Half_FromFloat(std::bit_cast<uint32_t>(widened)) != h) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(Bits_CountLeadingZeros(0), 32);
    EXPECT_EQ(Bits_CountLeadingZeros(1), 31);
    EXPECT_EQ(Bits_CountLeadingZeros(0x80000000u), 0);
}

}  // namespace test_buffer_core
