// The writer core: container layout, interned strings, fixups, labels, errors.
#include "tools/datafile/DataWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <cstdio>
#include <unistd.h>

#include "tests/tools/datafile/DataFileTestSupport.h"
#include "tools/datafile/PngImage.h"

namespace data_writer {

using dftest::Get32;

// Builds small containers in memory and reads the finished bytes back at known offsets. AddChunk
// hands out a chunk to append to, while strings, labels and offsets stay open until Finish lays
// the chunks out and fills them in. Mistakes made on the way are remembered by the writer and make
// Finish fail, so callers need not check each step. The last tests compare a written file with the
// in-memory result and take a PNG through its decoder.
TEST(DataWriter, LaysChunksOutBackToBackInsideAForm) {
    DataWriter w;
    ChunkWriter& a = w.AddChunk("AAAA");
    a.U8(1);
    a.U16(0x0302);
    ChunkWriter& b = w.AddChunk("BBBB");
    b.U32(0xDDCCBBAA);
    b.I16(-2);
    b.F32(1.0f);
    b.F64(-2.5);
    b.U64(0x0807060504030201ull);
    std::vector<uint8_t> out;
    ASSERT_TRUE(w.Finish(&out)) << w.ErrorText();
    // The form header, then each chunk's 8-byte header and data: 3 bytes for AAAA and 4 + 2 + 4 +
    // 8 + 8 = 26 for BBBB, 53 in all. No padding is added, and no string chunk when no string was
    // used.
    ASSERT_EQ(out.size(), 8u + 8 + 3 + 8 + 26);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "FORM");
    // The form's length leaves out its own 8-byte header: 53 - 8 = 45.
    EXPECT_EQ(Get32(out, 4), out.size() - 8);
    EXPECT_EQ(std::string(out.begin() + 8, out.begin() + 12), "AAAA");
    EXPECT_EQ(Get32(out, 12), 3u);
    EXPECT_EQ(out[16], 1);
    // The 16-bit value follows the single byte directly at an odd offset, low byte first.
    EXPECT_EQ(out[17], 2);
    EXPECT_EQ(out[18], 3);
    EXPECT_EQ(std::string(out.begin() + 19, out.begin() + 23), "BBBB");
    EXPECT_EQ(Get32(out, 23), 26u);
    EXPECT_EQ(Get32(out, 27), 0xDDCCBBAAu);
    EXPECT_EQ(out[31], 0xFE);
    EXPECT_EQ(out[32], 0xFF);
    float f;
    // Offset 33 is not aligned for a float, so the bytes are copied out rather than read through a
    // cast pointer.
    std::memcpy(&f, &out[33], 4);
    EXPECT_EQ(f, 1.0f);
    double d;
    std::memcpy(&d, &out[37], 8);
    EXPECT_EQ(d, -2.5);
    EXPECT_EQ(out[45], 1);
    EXPECT_EQ(out[52], 8);
    // Here is the place of the next write, which for the last chunk is the end of the file;
    // position 0 of the first chunk is 8 + 8 = 16.
    EXPECT_EQ(w.FileOffset(b.Here()), out.size());
    EXPECT_EQ(w.FileOffset({a.Index(), 0}), 16u);
}

TEST(DataWriter, StringsAreWrittenOnceAndReferencedByTheirText) {
    DataWriter w;
    ChunkWriter& c = w.AddChunk("TEST");
    c.String("hello");
    c.String("world");
    c.String("hello");
    c.StringOrNull(nullptr);
    c.String("");
    std::vector<uint8_t> out;
    ASSERT_TRUE(w.Finish(&out));
    // The repeated "hello" shares a record and the null makes none, but the empty string counts:
    // three in all.
    EXPECT_EQ(w.StringCount(), 3u);
    const size_t data = 16;
    const uint32_t hello = Get32(out, data), world = Get32(out, data + 4), again = Get32(out, data + 8);
    EXPECT_EQ(hello, again);
    EXPECT_NE(hello, world);
    EXPECT_EQ(Get32(out, data + 12), 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&out[hello]), "hello");
    EXPECT_STREQ(reinterpret_cast<const char*>(&out[world]), "world");
    EXPECT_EQ(Get32(out, hello - 4), 5u);  // the record's length word
    // Unlike null, the empty string has a real record, and its offset leads straight to the
    // terminator. An offset of 0 would find the "F" of "FORM" here.
    EXPECT_EQ(out[Get32(out, data + 16)], 0);
    // STRG: the count, then the records' offsets, each 4 bytes before its text.
    const size_t strg = dftest::ChunkData(out, "STRG");
    // Nobody asked for this chunk; Finish added it because strings were used. Its records stand in
    // order of first use.
    ASSERT_NE(strg, 0u);
    EXPECT_EQ(Get32(out, strg), 3u);
    EXPECT_EQ(Get32(out, strg + 4) + 4, hello);
    EXPECT_EQ(Get32(out, strg + 8) + 4, world);
}

TEST(DataWriter, AnExplicitStringChunkIsPlacedWhereItWasAdded) {
    DataWriter w;
    w.AddChunk("HEAD").String("x");
    w.AddStringChunk();
    w.AddChunk("TAIL").U32(1);
    std::vector<uint8_t> out;
    ASSERT_TRUE(w.Finish(&out));
    EXPECT_LT(dftest::ChunkData(out, "STRG"), dftest::ChunkData(out, "TAIL"));
}

TEST(DataWriter, OffsetsAndLabelsResolveAcrossChunksInEitherDirection) {
    DataWriter w;
    ChunkWriter& list = w.AddChunk("LIST");
    // Writes the count and three zero slots and returns the position of the first slot. The
    // label's word therefore comes after them, 16 bytes into the chunk.
    const uint32_t first = list.BeginList(3);
    list.OffsetOfLabel("later");  // forward
    ChunkWriter& data = w.AddChunk("DATA");
    data.U32(0xAAAA);
    // Taken before the next write, so the slot points at 0xBBBB, not at 0xAAAA. The list is still
    // written to after a second chunk was added, so AddChunk must keep earlier references valid.
    list.PatchOffset(first, data.Here());
    data.U32(0xBBBB);
    w.Label("later", data.Here());
    data.U32(0xCCCC);
    // Slots are 4 bytes, so first + 8 is the third; the second is never patched and stays 0.
    list.PatchOffset(first + 8, data.Here());
    data.U32(0xDDDD);
    std::vector<uint8_t> out;
    ASSERT_TRUE(w.Finish(&out)) << w.ErrorText();
    const size_t l = dftest::ChunkData(out, "LIST");
    EXPECT_EQ(Get32(out, l), 3u);
    EXPECT_EQ(Get32(out, Get32(out, l + 4)), 0xBBBBu);
    EXPECT_EQ(Get32(out, l + 8), 0u);  // an absent entry
    EXPECT_EQ(Get32(out, Get32(out, l + 12)), 0xDDDDu);
    EXPECT_EQ(Get32(out, Get32(out, l + 16)), 0xCCCCu);
}

TEST(DataWriter, PatchesAndAlignment) {
    DataWriter w;
    ChunkWriter& c = w.AddChunk("PTCH");
    c.U8(1);
    c.Align(4);
    EXPECT_EQ(c.Pos(), 4u);
    const uint32_t slot = c.ReserveU32();
    // The reserved word ends at 8, already a multiple of 8, so nothing is added.
    c.Align(8);
    EXPECT_EQ(c.Pos(), 8u);
    // Patching fills the slot without moving the write position, which is still 8 below.
    c.PatchI32(slot, -5);
    c.Align(4);
    EXPECT_EQ(c.Pos(), 8u);
    std::vector<uint8_t> out;
    ASSERT_TRUE(w.Finish(&out));
    EXPECT_EQ(Get32(out, 16 + 4), uint32_t(-5));
}

TEST(DataWriter, ErrorsAreCollectedAndFailTheFinish) {
    struct Case {
        const char* name;
        void (*make)(DataWriter&);
        const char* error;
    };
    const Case cases[] = {
        {"bad tag", [](DataWriter& w) { w.AddChunk("TOOLONG"); }, "is not four printable characters"},
        {"undefined label", [](DataWriter& w) { w.AddChunk("AAAA").OffsetOfLabel("nowhere"); },
         "label \"nowhere\" is not defined"},
        {"label twice",
         [](DataWriter& w) {
             ChunkWriter& c = w.AddChunk("AAAA");
             w.Label("x", c.Here());
             // A second definition is refused even at the same position.
             w.Label("x", c.Here());
         },
         "defined twice"},
        {"unknown index", [](DataWriter& w) { w.IndexOf("sprite", "s_none"); }, "unknown sprite \"s_none\""},
        {"declared twice",
         [](DataWriter& w) {
             w.DeclareIndex("object", "o", 0);
             w.DeclareIndex("object", "o", 1);
         },
         "object \"o\" is declared twice"},
        {"patch past the end", [](DataWriter& w) { w.AddChunk("AAAA").PatchU32(0, 1); }, "lies past its end"},
        {"two string chunks",
         [](DataWriter& w) {
             w.AddStringChunk();
             w.AddStringChunk();
         },
         "added twice"},
    };
    for (const Case& c : cases) {
        DataWriter w;
        c.make(w);
        // Filled beforehand to show that a failed Finish empties the output instead of leaving old
        // bytes in it.
        std::vector<uint8_t> out{1, 2, 3};
        EXPECT_FALSE(w.Finish(&out)) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
        EXPECT_NE(w.ErrorText().find(c.error), std::string::npos) << c.name << ": " << w.ErrorText();
    }
}

TEST(DataWriter, IndicesByName) {
    DataWriter w;
    w.DeclareIndex("room", "r_title", 0);
    w.DeclareIndex("room", "r_game", 1);
    EXPECT_EQ(w.IndexOf("room", "r_game"), 1);
    // An empty name means "none" and gives -1 without an error, whereas IndexOf on an unknown name
    // records one.
    EXPECT_EQ(w.IndexOfOptional("room", ""), -1);
    EXPECT_TRUE(w.HasIndex("room", "r_title"));
    // Names are kept apart by kind, so a room's name is not found among sprites. Asking is no
    // error either, as the next check shows.
    EXPECT_FALSE(w.HasIndex("sprite", "r_title"));
    EXPECT_FALSE(w.HasErrors());
}

TEST(DataWriter, WritesAFile) {
    DataWriter w;
    w.AddChunk("FILE").String("on disk");
    // A writable array, because mkstemp puts the chosen name in place of the X's.
    char path[] = "/tmp/datawriter_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(w.WriteFile(path)) << w.ErrorText();
    std::vector<uint8_t> back, direct;
    ASSERT_TRUE(DataWriter_ReadFile(path, &back));
    // Removed before the comparison, so a mismatch leaves no file behind.
    std::remove(path);
    DataWriter w2;
    w2.AddChunk("FILE").String("on disk");
    ASSERT_TRUE(w2.Finish(&direct));
    EXPECT_EQ(back, direct);

    DataWriter w3;
    w3.AddChunk("FILE");
    EXPECT_FALSE(w3.WriteFile("/nonexistent-folder/x.win"));
    EXPECT_NE(w3.ErrorText().find("cannot create"), std::string::npos);
}

TEST(PngImage, EncodesAndDecodes) {
    const std::vector<uint8_t> png = dftest::MakePng(3, 2, 0x10203040);
    EXPECT_TRUE(Png_LooksValid(png));
    std::vector<uint8_t> pixels;
    uint32_t w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(Png_DecodeRGBA(png, &pixels, &w, &h, &error)) << error;
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 2u);
    ASSERT_EQ(pixels.size(), 24u);
    // Four bytes a pixel, 3 * 2 * 4 = 24, so the second pixel starts at 4: red is the colour's top
    // byte, 0x10, and alpha its lowest, 0x40.
    EXPECT_EQ(pixels[4], 0x10);
    EXPECT_EQ(pixels[7], 0x40);
    std::vector<uint8_t> notPng = {1, 2, 3};
    EXPECT_FALSE(Png_LooksValid(notPng));
    EXPECT_FALSE(Png_DecodeRGBA(notPng, &pixels, &w, &h, &error));
}

}  // namespace data_writer
