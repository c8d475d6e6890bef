// A buffer's range operations: saving and loading files, Base64, digests of
// ranges (wrapping ones included), copies between buffers, fills, surface
// pixels and zlib, with truncated and hostile streams.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/io/Checksums.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/io/FileTestSupport.h"

namespace test_buffer_ranges {

// Owns one ScriptValue and frees it, so tests can take results in it and case tables can hold
// numbers and strings without cleanup. A table entry given as an int goes through double. A
// literal 0 would not compile there, since it converts equally well to double and to a null const
// char*.
class Value {
public:
    // The other constructors delegate here, so a setter or Assign meets an initialised value and
    // the destructor has something valid to free.
    Value() { v.InitUnset(); }
    Value(double d) : Value() { v.SetReal(d); }               // NOLINT
    Value(const char* text) : Value() { v.SetString(text); }  // NOLINT
    ~Value() { v.Free(); }
    // The destructor frees v, so a copy is made with Assign into a freshly initialised value
    // rather than member by member.
    Value(const Value& other) : Value() { v.Assign(other.v); }
    Value& operator=(const Value&) = delete;
    // Lets a Value be handed straight to a parameter of type const ScriptValue&, as the Fill test
    // does with c.value.
    operator const ScriptValue&() const { return v; }  // NOLINT
    ScriptValue v;
};

// A value of another kind gives a marker text, so a comparison fails with a readable message. A
// null text becomes "" because std::string must not be built from a null pointer.
std::string Text(const ScriptValue& v) {
    const char* t = v.GetStringText();
    return v.Kind() == kKindString ? std::string(t ? t : "") : std::string("<not a string>");
}

// The buffer's bytes, '.' for zero.
std::string Dots(const IBuffer& b) {
    // Takes size and not usedSize, so bytes beyond the used part are compared too. A real '.' in
    // the data would look the same as a zero.
    std::string s(reinterpret_cast<const char*>(b.data), static_cast<size_t>(b.size));
    for (char& c : s)
        if (c == 0) c = '.';
    return s;
}

// Uses the same MD5 routines that the engine offers, so a comparison with it checks which bytes
// were digested, not the algorithm. The algorithm itself is pinned by the fixed digests of "abc"
// in DigestsOfRanges.
std::string Md5Hex(const std::string& bytes) {
    MD5Context c;
    MD5Init(&c);
    MD5Update(&c, bytes.data(), bytes.size());
    MD5Final(&c);
    std::string out;
    // Two hex digits and the terminator that snprintf writes.
    char two[3];
    for (uint8_t b : c.digest) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

// References and not copies, so they show whatever folder strings MappedFolders holds at the
// moment of use. Tests append bare file names to them, so the strings have to end in a slash.
std::string& g_game = filetest::MappedFolders::game;
std::string& g_root = filetest::MappedFolders::save;

// Gives each test a captured debug console and an initialised memory manager. The temporary
// folders are mapped only in tests that call UseFolders; the others work in memory alone.
class BufferRanges : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        // Comes first, so that later set-up steps and the test body find the manager initialised
        // before they allocate through it.
        MemoryManager::Init();
        QuietErrorsTest::SetUp();
        // console_ is a member of the fixture, so the old console has to be put back in TearDown,
        // before this one is destroyed.
        oldDebug_ = Console_SetDebug(&console_);
    }
    void TearDown() override {
        // Undone while folder_ still exists. The members are destroyed only after TearDown, so the
        // mapping is gone by the time the temporary folder goes.
        mapped_.Restore();
        Console_SetDebug(oldDebug_);
        QuietErrorsTest::TearDown();
    }

    // A bundle folder (the current folder) and a save area under a fresh folder.
    void UseFolders() {
        ASSERT_TRUE(folder_.Made());
        ASSERT_TRUE(mapped_.Use(folder_.Path(), true, true));
    }
    static void WriteFile(const std::string& path, const std::string& bytes) {
        // Binary mode keeps the bytes as given. The stream is a temporary, so the file is flushed
        // and closed at the end of this statement and can be loaded right after it.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    consoletest::CaptureConsole console_;
    tagIConsole* oldDebug_ = nullptr;
    filetest::TempFolder folder_{"buffer_ranges"};
    filetest::MappedFolders mapped_;
};

// ---------------------------------------------------------------------------
// Files

TEST_F(BufferRanges, SaveWritesOnlyTheUsedPart) {
    UseFolders();
    Buffer_Standard b(4, kBufferGrow, 1);
    // Makes size 100 while the write below uses 10 bytes, so a Save with size -1 that went by size
    // would write 100 bytes and fail the comparison.
    ASSERT_TRUE(b.Resize(100));
    b.WriteBytes(kBufferU8, "0123456789", 10);
    EXPECT_TRUE(b.Save("out.bin", 0, -1));
    EXPECT_EQ(filetest::ReadFile(g_root + "out.bin"), "0123456789");
    EXPECT_FALSE(filetest::Exists(g_game + "out.bin"));  // never into the bundle
    EXPECT_TRUE(b.Save("part.bin", 7, 50));              // clamped to the used part
    EXPECT_EQ(filetest::ReadFile(g_root + "part.bin"), "789");
    EXPECT_TRUE(b.Save("tail.bin", 50, -1));  // an offset past the used part takes the last byte
    EXPECT_EQ(filetest::ReadFile(g_root + "tail.bin"), "9");

    // Has room for 8 bytes but none used. Saving it succeeds and leaves a file of length 0, so
    // existence is checked separately from the content.
    Buffer_Standard empty(8, kBufferFixed, 1);
    EXPECT_TRUE(empty.Save("empty.bin", 0, -1));
    EXPECT_TRUE(filetest::Exists(g_root + "empty.bin"));
    EXPECT_EQ(filetest::ReadFile(g_root + "empty.bin"), "");
    EXPECT_FALSE(b.Save("/elsewhere/x.bin", 0, -1));  // outside the save area
}

TEST_F(BufferRanges, LoadTakesTheSaveAreaFirstThenTheBundle) {
    UseFolders();
    WriteFile(g_game + "five.bin", "ABCDE");
    Buffer_Standard fixed(3, kBufferFixed, 1);
    // The arguments after the name are the offset in the file, the size (-1 for the rest) and the
    // offset in the buffer. Writing from 1 in a buffer of 3 leaves room for two of the five bytes.
    EXPECT_TRUE(fixed.Load("five.bin", 0, -1, 1));  // only the first two fit
    EXPECT_EQ(Dots(fixed), ".AB");
    EXPECT_EQ(fixed.usedSize, 3);

    WriteFile(g_root + "five.bin", "vwxyz");  // the save area's copy wins
    Buffer_Standard grow(1, kBufferGrow, 1);
    // Skips 'v', takes the 3 bytes "wxy" and puts them at offset 2. The buffer grows from 1 to 5,
    // and the gap before them reads as zero.
    EXPECT_TRUE(grow.Load("five.bin", 1, 3, 2));
    EXPECT_EQ(Dots(grow), "..wxy");

    // A missing file, web addresses and a null name are refused alike: Load returns false and
    // leaves both the bytes and usedSize as they were.
    const struct Case {
        const char* name;
    } refused[] = {{"missing.bin"}, {"http://host/five.bin"}, {"https://host/five.bin"}, {nullptr}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name ? c.name : "null");
        Buffer_Standard b(3, kBufferFixed, 1);
        EXPECT_FALSE(b.Load(c.name, 0, -1, 0));
        EXPECT_EQ(Dots(b), "...");
        EXPECT_EQ(b.usedSize, 0);
    }
}

TEST_F(BufferRanges, ExtractBytesTakesARangeOfTheUsedPart) {
    Buffer_Standard b(10, kBufferFixed, 1);
    b.WriteBytes(kBufferU8, "abcdef", 6);
    // The ranges lie within the 6 used bytes, not the size of 10. Without wrap the offset is
    // clamped, so -3 becomes 0 and 9 becomes 5, the last byte. With wrap, -1 starts at 'f' and
    // reading continues at 'a', and a size of 50 is cut to one round of 6 bytes.
    const struct Case {
        int32_t offset;
        int32_t size;
        bool wrap;
        const char* bytes;  // null: nothing
    } cases[] = {
        {0, -1, false, "abcdef"}, {2, 3, false, "cde"},   {-3, 2, false, "ab"},  {9, -1, false, "f"},
        {4, 0, false, nullptr},   {4, 4, true, "efab"},   {-1, 3, true, "fab"},  {2, 50, true, "cdefab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.size << " " << c.wrap);
        // Both outputs start with values no correct call leaves behind, so the refused case proves
        // that ExtractBytes itself sets them to null and 0.
        uint8_t* block = reinterpret_cast<uint8_t*>(1);
        int32_t n = -1;
        EXPECT_EQ(b.ExtractBytes(block, n, c.offset, c.size, c.wrap), c.bytes != nullptr);
        if (!c.bytes) {
            EXPECT_EQ(block, nullptr);
            EXPECT_EQ(n, 0);
            continue;
        }
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(block), static_cast<size_t>(n)), c.bytes);
        // On success the block belongs to the caller and has to go back through the memory
        // manager.
        MM_FREE(block);
    }
    // A size of 4 does not help: with no used bytes there is nothing to extract.
    Buffer_Standard empty(4, kBufferFixed, 1);
    uint8_t* block = nullptr;
    int32_t n = -1;
    EXPECT_FALSE(empty.ExtractBytes(block, n, 0, -1, false));
    EXPECT_EQ(n, 0);
}

// ---------------------------------------------------------------------------
// Base64

TEST_F(BufferRanges, Base64OfTheUsedPartAndBack) {
    // An offset of -4 is taken as 0 and a size of 100 is cut to the 3 used bytes. An empty buffer
    // still produces a string, the empty one; a result left unset would show as the marker from
    // Text.
    const struct Case {
        const char* bytes;
        int32_t offset;
        int32_t size;
        const char* text;
    } cases[] = {
        {"ABC", 0, -1, "QUJD"}, {"AB", 0, -1, "QUI="}, {"A", 0, -1, "QQ=="},
        {"xABCx", 1, 3, "QUJD"}, {"ABC", -4, 100, "QUJD"}, {"", 0, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Buffer_Standard b(8, kBufferFixed, 1);
        b.WriteBytes(kBufferU8, c.bytes, static_cast<int32_t>(std::strlen(c.bytes)));
        Value out;
        b.Base64Encode(out.v, c.offset, c.size);
        EXPECT_EQ(Text(out.v), c.text);
    }

    Buffer_Standard b(4, kBufferFixed, 1);
    // Four characters carry three bytes, so "QUJD" becomes "ABC" and the fourth byte of the buffer
    // stays zero.
    EXPECT_TRUE(b.Base64Decode("QUJD", 0, -1));
    EXPECT_EQ(Dots(b), "ABC.");
    EXPECT_EQ(b.usedSize, 3);
    // Three bytes could be decoded, but the size of 1 lets through just the 'A', which replaces
    // the 'C' at offset 2.
    EXPECT_TRUE(b.Base64Decode("QUJD", 2, 1));  // size limits what is written
    EXPECT_EQ(Dots(b), "ABA.");
    // An empty text, one that begins with padding and a null pointer yield no bytes. The call
    // reports false and the buffer keeps its content.
    EXPECT_FALSE(b.Base64Decode("", 0, -1));
    EXPECT_FALSE(b.Base64Decode("=QUJD", 0, -1));
    EXPECT_FALSE(b.Base64Decode(nullptr, 0, -1));
    EXPECT_EQ(Dots(b), "ABA.");
    // "QU" holds 12 bits, enough for the single byte 'A'. It lands on the 'A' already at offset 0,
    // so the content looks unchanged although the call succeeds.
    EXPECT_TRUE(b.Base64Decode("QU*JD", 0, -1));  // stops at a foreign character: one byte
    EXPECT_EQ(Dots(b), "ABA.");

    Buffer_Standard grow(0, kBufferGrow, 1);
    // The text decodes to the 6 bytes "foobar". Placed at offset 2 they grow the empty buffer to
    // 8, with zeros in front.
    EXPECT_TRUE(grow.Base64Decode("Zm9vYmFy", 2, -1));
    EXPECT_EQ(Dots(grow), "..foobar");
}

// ---------------------------------------------------------------------------
// Digests

TEST_F(BufferRanges, DigestsOfRanges) {
    Buffer_Standard b(3, kBufferFixed, 1);
    b.WriteBytes(kBufferU8, "abc", 3);
    Value md5, sha1;
    b.MD5(md5.v, 0, -1);
    b.SHA1(sha1.v, 0, -1);
    // Fixed digests of "abc", which check the two algorithms independently of the helper above.
    EXPECT_EQ(Text(md5.v), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Text(sha1.v), "a9993e364706816aba3e25717850c26c9cd0d89d");

    // The range is of the whole size, clamped in non-wrap buffers.
    const struct Case {
        int32_t kind;
        int32_t offset;
        int32_t size;
        std::string digested;
    } cases[] = {
        {kBufferFixed, -5, 100, "abc"},
        {kBufferFixed, 1, -1, "bc"},
        {kBufferFixed, 9, -1, "c"},
        {kBufferFixed, 1, 0, ""},
        {kBufferWrap, -1, 2, "ca"},         // the last byte, then the first
        {kBufferWrap, 2, 7, "cabcabc"},     // round more than once
        {kBufferWrap, 4, -1, "bca"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.offset << " " << c.size);
        Buffer_Standard r(3, c.kind, 1);
        // Writes past the buffer's own methods, so usedSize stays 0. The digests still cover the
        // bytes, which shows that they go by size.
        std::memcpy(r.data, "abc", 3);
        Value out;
        // In a wrap buffer the offset is reduced by the size, so 4 means 1 and -1 means 2, and -1
        // as size means one full round: from 4 that gives "bca". In a fixed buffer an offset of 9
        // falls back to the last byte.
        r.MD5(out.v, c.offset, c.size);
        EXPECT_EQ(Text(out.v), Md5Hex(c.digested));
    }

    Buffer_Standard empty(0, kBufferFixed, 1);
    // With a buffer of size 0 the two digests differ: MD5 leaves the result as it was, so the 7
    // survives, while SHA1 stores the digest of zero bytes.
    Value untouched(7.0);
    empty.MD5(untouched.v, 0, -1);
    EXPECT_EQ(untouched.v.Kind(), kKindReal);
    EXPECT_EQ(untouched.v.real, 7);
    empty.SHA1(sha1.v, 0, -1);
    EXPECT_EQ(Text(sha1.v), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

// ---------------------------------------------------------------------------
// Copy

TEST_F(BufferRanges, CopyBetweenBuffers) {
    Buffer_Standard source(4, kBufferWrap, 1);
    std::memcpy(source.data, "wxyz", 4);
    source.usedSize = 1;  // the source range comes from the whole size, not the used part

    Buffer_Standard fixed(6, kBufferFixed, 1);
    source.Copy(0, -1, &fixed, 1);
    EXPECT_EQ(Dots(fixed), ".wxyz.");
    // Reads 'z', then goes round to 'w' and 'x', and writes them over the first three bytes,
    // turning ".wxyz." into "zwxyz.".
    source.Copy(3, 3, &fixed, 0);  // the wrap source continues at its start
    EXPECT_EQ(Dots(fixed), "zwxyz.");

    Buffer_Standard grow(2, kBufferGrow, 1);
    // Two bytes at offset 3 need a size of 5, so the destination grows from 2 and the gap is zero.
    source.Copy(1, 2, &grow, 3);
    EXPECT_EQ(Dots(grow), "...xy");
    Buffer_Standard emptyFixed(0, kBufferFixed, 1);
    source.Copy(0, -1, &emptyFixed, 0);  // may grow only grow buffers
    EXPECT_EQ(emptyFixed.size, 0);

    Buffer_Standard wrap(3, kBufferWrap, 1);
    // 'w' goes to index 2, 'x' to 0, 'y' to 1 and 'z' to 2 again, so the later byte replaces 'w'
    // and the result is "xyz".
    source.Copy(0, 4, &wrap, 2);
    EXPECT_EQ(Dots(wrap), "xyz");  // the source part fits; the destination goes round
    source.Copy(0, 2, nullptr, 0);  // nothing

    // Into itself while growing: the bytes come from before the growth.
    Buffer_Standard self(4, kBufferGrow, 1);
    std::memcpy(self.data, "abcd", 4);
    // The copy ends at 6 + 4 = 10, past the size of 4, so the block has to grow while it is also
    // the source.
    self.Copy(0, 4, &self, 6);
    EXPECT_EQ(Dots(self), "abcd..abcd");
    // Here no growth is needed: "bc" from offset 1 replaces "ab" at the start.
    self.Copy(1, 2, &self, 0);
    EXPECT_EQ(Dots(self), "bccd..abcd");
}

// ---------------------------------------------------------------------------
// Fill

TEST_F(BufferRanges, FillPlacesValuesAndZeroesTheGaps) {
    // Values are placed at stride steps, or at the next aligned position when stride is -1, for as
    // long as a whole value fits in the count. In the first row a u32 takes 4 of 6 bytes; the 2
    // left cannot hold another and are zeroed.
    const struct Case {
        const char* name;
        int32_t kind;
        int32_t size;
        int32_t alignment;
        int32_t offset;
        int32_t count;
        int32_t type;
        Value value;
        int32_t stride;
        // Decides whether bytes of the range that hold no value become zero. With false they keep
        // the '#' they had.
        bool zeroGaps;
        const char* result;  // the buffer was all '#'; '.' for zero
        int32_t used;
    } cases[] = {
        {"one u32 then a gap", kBufferFixed, 8, 1, 0, 6, kBufferU32, 0x31313131, -1, true, "1111..##", 6},
        {"u8 on the alignment grid", kBufferFixed, 12, 4, 0, -1, kBufferU8, 65, -1, true, "A...A...A...", 12},
        {"starting off the grid", kBufferFixed, 12, 4, 2, -1, kBufferU8, 65, -1, true, "##..A...A...", 12},
        {"gaps kept", kBufferFixed, 8, 4, 0, -1, kBufferU16, 0x4242, -1, false, "BB##BB##", 8},
        {"u16 with stride 3", kBufferFixed, 8, 1, 1, 7, kBufferU16, 0x4343, 3, true, "#CC.CC..", 8},
        {"stride cuts the value", kBufferFixed, 6, 1, 0, -1, kBufferU32, 0x44444444, 2, true, "DDDDDD", 6},
        {"integers go through int32", kBufferFixed, 4, 1, 0, -1, kBufferU16, -1, 2, true, "\xff\xff\xff\xff", 4},
        {"a string keeps its terminator", kBufferFixed, 7, 1, 0, -1, kBufferString, "ab", -1, true, "ab.ab..", 7},
        {"a text has none", kBufferFixed, 7, 1, 0, -1, kBufferText, "ab", -1, true, "ababab.", 7},
        {"an empty text places nothing", kBufferFixed, 4, 1, 1, 2, kBufferText, "", -1, true, "#..#", 3},
        {"wrap from a negative offset", kBufferWrap, 6, 1, -2, 4, kBufferU16, 0x4545, -1, true, "EE##EE", 6},
        {"wrap past the end more than once", kBufferWrap, 3, 1, 1, 7, kBufferU8, 70, 2, true, ".FF", 3},
        {"offset outside a fixed buffer", kBufferFixed, 4, 1, 4, -1, kBufferU8, 1, -1, true, "####", 0},
        {"negative offset of a fixed buffer", kBufferFixed, 4, 1, -1, -1, kBufferU8, 1, -1, true, "####", 0},
        {"unknown type", kBufferFixed, 4, 1, 0, -1, 14, 1, -1, true, "####", 0},
        {"range clamped to the buffer", kBufferFixed, 4, 1, 2, 50, kBufferU8, 71, 1, true, "##GG", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer_Standard b(c.size, c.kind, c.alignment);
        // A visible filler makes three outcomes distinct: a placed value, a zeroed gap ('.') and a
        // byte that Fill left alone ('#').
        std::memset(b.data, '#', static_cast<size_t>(b.size));
        b.Fill(c.offset, c.count, c.type, c.value, c.stride, c.zeroGaps);
        EXPECT_EQ(Dots(b), c.result);
        // For a fixed buffer the used part ends where the range ends, so offset 1 with count 2
        // gives 3 even though the empty text placed nothing. A refused fill leaves it at 0.
        EXPECT_EQ(b.usedSize, c.used);
        EXPECT_EQ(b.position, 0);
    }
    Buffer_Standard empty(0, kBufferGrow, 1);
    // A count of -1 takes the size as it stands. With a size of 0 there is nothing to fill, and a
    // grow buffer does not grow for it.
    empty.Fill(0, -1, kBufferU8, Value(1), -1, true);
    EXPECT_EQ(empty.size, 0);
    // Neither the unknown type nor the refused offsets raise an error; Fill just returns.
    EXPECT_TRUE(fatalErrors.empty());
}

// ---------------------------------------------------------------------------
// Surfaces

struct FakeSurface {
    int32_t id = 3;
    int32_t w = 2;
    int32_t h = 2;
    std::vector<uint8_t> pixels;
    int32_t writes = 0;
};
// The surface hooks receive an id and sizes but no context, so they reach the fake surface through
// this global.
FakeSurface g_surface;

bool SurfaceSize(int32_t id, int32_t* w, int32_t* h) {
    // Returning false tells the buffer code that the id has no surface; w and h stay unset then.
    if (id != g_surface.id) return false;
    *w = g_surface.w;
    *h = g_surface.h;
    return true;
}
uint8_t* ReadPixels(int32_t, int32_t w, int32_t h) {
    // Four bytes per pixel, in a block from the memory manager that is handed to the caller, since
    // no pointer to it is kept here.
    auto* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(w) * h * 4, false));
    std::memcpy(block, g_surface.pixels.data(), static_cast<size_t>(w) * h * 4);
    return block;
}
void WritePixels(int32_t, const void* pixels, int32_t w, int32_t h) {
    const auto* p = static_cast<const uint8_t*>(pixels);
    g_surface.pixels.assign(p, p + static_cast<size_t>(w) * h * 4);
    // Counts the uploads, so a refused SetSurface can be recognised even where the pixels would
    // look the same.
    ++g_surface.writes;
}

class BufferSurfaces : public BufferRanges {
protected:
    void SetUp() override {
        BufferRanges::SetUp();
        // Starts from a new 2 x 2 surface whose 16 bytes are 'a' to 'p', so an upload in one test
        // is not seen by the next.
        g_surface = FakeSurface{};
        for (int i = 0; i < 16; ++i) g_surface.pixels.push_back(static_cast<uint8_t>('a' + i));
        BufferSurfaceAccess access{&SurfaceSize, &ReadPixels, &WritePixels};
        Buffer_SetSurfaceAccess(&access);
    }
    void TearDown() override {
        Buffer_SetSurfaceAccess(nullptr);
        BufferRanges::TearDown();
    }
};

TEST_F(BufferSurfaces, GetSurfaceCopiesRowsWithTheirGapsOnlyWhenAllFit) {
    // A row is 2 pixels x 4 = 8 bytes. The gap after the last row counts towards the space needed,
    // though gap bytes keep their '#'. If the total does not fit, not even the first row is
    // written.
    const struct Case {
        int32_t surface;
        int32_t size;
        int32_t offset;
        int32_t rowGap;
        std::string result;
    } cases[] = {
        {3, 20, 1, 2, std::string(20, '#')},  // 1 + 2 x (8 + 2) = 21 > 20: nothing
        {3, 21, 1, 2, "#abcdefgh##ijklmnop##"},
        {3, 16, 0, 0, "abcdefghijklmnop"},
        {3, 16, -1, 0, std::string(16, '#')},  // negative offsets and gaps are refused
        {3, 24, 0, -4, std::string(24, '#')},
        {4, 16, 0, 0, std::string(16, '#')},  // no such surface
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.offset << " " << c.rowGap);
        Buffer_Standard b(c.size, kBufferFixed, 1);
        std::memset(b.data, '#', static_cast<size_t>(b.size));
        b.GetSurface(c.surface, c.offset, c.rowGap);
        EXPECT_EQ(Dots(b), c.result);
        // The copy goes straight into the bytes and moves neither the used size nor the position.
        EXPECT_EQ(b.usedSize, 0);
        EXPECT_EQ(b.position, 0);
    }
}

TEST_F(BufferSurfaces, SetSurfaceUploadsPackedPixels) {
    Buffer_Standard b(18, kBufferFixed, 1);
    std::memcpy(b.data, "..ABCDEFGHIJKLMNOP", 18);
    // 2 + 16 = 18, so the pixels end exactly at the end of the buffer. Nothing was written through
    // the buffer, so usedSize plays no part in the check.
    b.SetSurface(3, 2);
    EXPECT_EQ(g_surface.writes, 1);
    EXPECT_EQ(std::string(g_surface.pixels.begin(), g_surface.pixels.end()), "ABCDEFGHIJKLMNOP");
    b.SetSurface(3, 3);   // 3 + 16 > 18
    b.SetSurface(3, -1);  // negative
    b.SetSurface(9, 0);   // no such surface
    EXPECT_EQ(g_surface.writes, 1);
    Buffer_SetSurfaceAccess(nullptr);
    b.SetSurface(3, 0);  // nothing installed: no surface exists
    EXPECT_EQ(g_surface.writes, 1);
}

// ---------------------------------------------------------------------------
// zlib

std::string Inflated(IBuffer& b) {
    // Decompress hands over a block that this helper must free. The "<null>" marker keeps a
    // failure distinct from a stream that inflates to nothing.
    int32_t n = -1;
    uint8_t* out = b.Decompress(n);
    if (!out) return "<null>";
    std::string s(reinterpret_cast<char*>(out), static_cast<size_t>(n));
    MM_FREE(out);
    return s;
}

TEST_F(BufferRanges, CompressThenDecompressGivesTheBytesBack) {
    // A fixed seed gives the same noise on each run. Noise hardly compresses, while the 100000
    // zeros shrink greatly, so both extremes of the output size are met.
    std::mt19937 random(26);
    std::string noise(70000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    const std::string cases[] = {
        "x", "hello, hello, hello", std::string(100000, '\0'), noise, std::string("\0\1\2", 3),
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        Buffer_Standard b(1, kBufferGrow, 1);
        b.WriteBytes(kBufferU8, bytes.data(), static_cast<int32_t>(bytes.size()));
        int32_t length = 0;
        uint8_t* packed = b.Compress(0, -1, length);
        ASSERT_NE(packed, nullptr);
        EXPECT_GT(length, 0);
        Buffer_Standard z(packed, length, kBufferFixed, 1, true);  // takes the block over
        // Set by hand because the bytes did not arrive through a write. Decompress gives null when
        // nothing is used, as the empty buffer below shows.
        z.usedSize = length;
        EXPECT_EQ(Inflated(z), bytes);
    }
    Buffer_Standard empty(8, kBufferFixed, 1);
    // Starts at 7 so the test can see Compress reset it to 0 when it returns null.
    int32_t length = 7;
    EXPECT_EQ(empty.Compress(0, -1, length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(Inflated(empty), "<null>");
    EXPECT_EQ(console_.text, "");  // nothing to inflate is no failure
}

TEST_F(BufferRanges, CompressTakesARangeOfTheUsedPart) {
    Buffer_Standard b(16, kBufferFixed, 1);
    b.WriteBytes(kBufferU8, "0123456789", 10);
    int32_t length = 0;
    uint8_t* packed = b.Compress(2, 3, length);
    ASSERT_NE(packed, nullptr);
    // Holds the room in plain on the way in and the number of bytes written on the way out.
    uLongf n = 16;
    uint8_t plain[16];
    ASSERT_EQ(uncompress(plain, &n, packed, static_cast<uLong>(length)), Z_OK);  // the plain zlib format
    EXPECT_EQ(std::string(reinterpret_cast<char*>(plain), n), "234");
    MM_FREE(packed);
}

TEST_F(BufferRanges, BrokenStreamsSayWhyAndGiveNothing) {
    std::string packed(64, '\0');
    // Also in and out: 64 bytes of room is more than zlib's bound for 29 bytes of input, and
    // afterwards it is the true length, to which packed is cut.
    uLongf packedLength = packed.size();
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packedLength,
                       reinterpret_cast<const Bytef*>("a text of some length, a text"), 29),
              Z_OK);
    packed.resize(packedLength);
    std::string corrupt = packed;
    corrupt[packedLength / 2] ^= 0x55;
    // Error -5 carries no message from zlib, hence the space before the line end; -3 does carry
    // one. Cutting 6 bytes removes the 4-byte check value and the end of the data, and changing
    // the last byte spoils just the check value.
    const struct Case {
        const char* name;
        std::string bytes;
        const char* line;
    } cases[] = {
        {"truncated", packed.substr(0, packed.size() - 6), "inflate failed with error:-5 \n"},
        {"header only", packed.substr(0, 2), "inflate failed with error:-5 \n"},
        {"not zlib", "plain text, not a stream", "inflate failed with error:-3 incorrect header check\n"},
        {"bad check value", packed.substr(0, packed.size() - 1) + static_cast<char>(packed.back() ^ 1),
         "inflate failed with error:-3 incorrect data check\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The console is shared by the cases, and each one compares the whole text, so the line of
        // the previous case has to go first.
        console_.text.clear();
        Buffer_Standard b(static_cast<int32_t>(c.bytes.size()), kBufferFixed, 1);
        b.WriteBytes(kBufferU8, c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(Inflated(b), "<null>");
        EXPECT_EQ(console_.text, c.line);
    }
    // A corrupted middle may fail in several ways; it never crashes and never succeeds silently wrong.
    Buffer_Standard b(static_cast<int32_t>(corrupt.size()), kBufferFixed, 1);
    b.WriteBytes(kBufferU8, corrupt.data(), static_cast<int32_t>(corrupt.size()));
    console_.text.clear();
    const std::string out = Inflated(b);
    // rfind from position 0 is a test for a prefix; the code and message after it depend on how
    // zlib meets the changed byte.
    if (out == "<null>") EXPECT_EQ(console_.text.rfind("inflate failed with error:", 0), 0u) << console_.text;
    else EXPECT_NE(out, "a text of some length, a text");

    // Bytes after the end of the stream are ignored.
    Buffer_Standard trailing(static_cast<int32_t>(packed.size()) + 4, kBufferFixed, 1);
    // Four bytes more than the stream needs. Decompress stops at the end of the stream and still
    // returns the 29 bytes.
    trailing.WriteBytes(kBufferU8, (packed + "tail").data(), static_cast<int32_t>(packed.size()) + 4);
    EXPECT_EQ(Inflated(trailing), "a text of some length, a text");
}

TEST_F(BufferRanges, AStreamThatInflatesFarPastItsSizeIsReadWhole) {
    // 16 MB of zeros pack into some 16 KB: the output grows many times over its first block.
    const size_t plain = size_t{16} << 20;
    std::vector<uint8_t> zeros(plain, 0);
    // The bound is the worst case, over 16 MB. compress replaces it with the real length, and the
    // buffer below is made from that length.
    uLongf packedLength = compressBound(plain);
    std::vector<uint8_t> packed(packedLength);
    ASSERT_EQ(compress(packed.data(), &packedLength, zeros.data(), plain), Z_OK);
    Buffer_Standard b(static_cast<int32_t>(packedLength), kBufferFixed, 1);
    b.WriteBytes(kBufferU8, packed.data(), static_cast<int32_t>(packedLength));
    int32_t n = 0;
    uint8_t* out = b.Decompress(n);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(static_cast<size_t>(n), plain);
    EXPECT_EQ(std::memcmp(out, zeros.data(), plain), 0);
    MM_FREE(out);
}

}  // namespace test_buffer_ranges
