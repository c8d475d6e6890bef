// Whole-file handles on real folders: a bundle and a save area per test.
// Opening reads the whole file (the save area's copy first), the text flag
// skips a byte-order mark, writes stay in memory until close, line breaks
// become CR LF, numbers are read only up to the file's end, and writing byte
// by byte grows the memory by doubling.
#include "engine/buffer/LoadSaveFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/io/FileSupport.h"
#include "engine/io/LoadSavePaths.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/io/FileTestSupport.h"

namespace test_load_save_file {

using filetest::Exists;
using filetest::ReadFile;

std::string& g_game = filetest::MappedFolders::game;
std::string& g_root = filetest::MappedFolders::save;

class LoadSaveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.Made());
        dir_ = folder_.Path();
        ASSERT_TRUE(mapped_.Use(dir_, true, false));
        oldDebug_ = Console_SetDebug(&console_);
    }
    void TearDown() override {
        Console_SetDebug(oldDebug_);
        mapped_.Restore();
        EXPECT_TRUE(folder_.Remove()) << dir_;
    }

    void WriteGame(const std::string& name, const std::string& bytes) const {
        std::ofstream(g_game + name, std::ios::binary) << bytes;
    }
    void WriteSave(const std::string& name, const std::string& bytes) const {
        std::ofstream(g_root + name, std::ios::binary) << bytes;
    }
    static std::string Rest(LoadSaveFile* f) {
        std::string s;
        for (int c; (c = LoadSave_FGetC(f)) >= 0;) s += static_cast<char>(c);
        return s;
    }

    filetest::TempFolder folder_{"load_save_file"};
    std::string dir_;
    filetest::MappedFolders mapped_;
    tagIConsole* oldDebug_ = nullptr;
    consoletest::CaptureConsole console_;
};

TEST_F(LoadSaveFileTest, TheTextFlagAloneSkipsAByteOrderMark) {
    const std::string bom = "\xEF\xBB\xBFhi";
    WriteGame("bom.txt", bom);
    struct Case {
        const char* mode;
        int32_t start;
        std::string rest;
    } cases[] = {{"rt", 3, "hi"}, {"r", 0, bom}, {"rb", 0, bom}, {"a+t", 5, ""}};
    for (const Case& c : cases) {
        LoadSaveFile* f = LoadSave_FOpen("bom.txt", c.mode);
        ASSERT_NE(f, nullptr) << c.mode;
        EXPECT_EQ(LoadSave_FTell(f), c.start) << c.mode;
        EXPECT_EQ(Rest(f), c.rest) << c.mode;
        LoadSave_FDiscard(f);
    }
    // Bytes handed over in memory are taken as they are.
    LoadSaveFile* m = LoadSave_FOpenMemory(bom.data(), bom.size());
    EXPECT_EQ(LoadSave_FTell(m), 0);
    EXPECT_EQ(Rest(m), bom);
    EXPECT_TRUE(LoadSave_FClose(m));
    // Two bytes of a mark are no mark.
    WriteGame("short.txt", "\xEF\xBB");
    LoadSaveFile* s = LoadSave_FOpen("short.txt", "rt");
    EXPECT_EQ(LoadSave_FTell(s), 0);
    LoadSave_FDiscard(s);
}

TEST_F(LoadSaveFileTest, CloseWritesWritingHandlesOnlyAndIntoTheSaveArea) {
    WriteSave("w.txt", "old");
    WriteSave("a.txt", "old");
    WriteSave("r.txt", "old");
    struct Case {
        const char* name;
        const char* mode;
        const char* before;  // what the handle holds at open
        const char* after;   // the file after writing "new" and closing
    } cases[] = {
        {"w.txt", "w", "", "new"},
        {"a.txt", "a", "", "oldnew"},  // appending starts at the end: nothing left to read
        {"r.txt", "r", "old", "old"},  // a read handle never writes
    };
    for (const Case& c : cases) {
        LoadSaveFile* f = LoadSave_FOpen(c.name, c.mode);
        ASSERT_NE(f, nullptr) << c.mode;
        EXPECT_EQ(Rest(f), c.before) << c.mode;
        LoadSave_FSeek(f, 0, 2);
        EXPECT_EQ(LoadSave_FWrite(f, "new", 1, 3), 3) << c.mode;
        EXPECT_EQ(ReadFile(g_root + c.name), "old") << c.mode << ": nothing reaches the disk before close";
        EXPECT_TRUE(LoadSave_FClose(f));
        EXPECT_EQ(ReadFile(g_root + c.name), c.after) << c.mode;
    }
    // A new file exists only once closed; its folders are made then.
    LoadSaveFile* f = LoadSave_FOpen("sub/new.txt", "w");
    ASSERT_NE(f, nullptr);
    LoadSave_FWriteText(f, "x");
    EXPECT_FALSE(Exists(g_root + "sub/new.txt"));
    EXPECT_TRUE(LoadSave_FClose(f));
    EXPECT_EQ(ReadFile(g_root + "sub/new.txt"), "x");
    // An empty file is still written.
    LoadSave_FClose(LoadSave_FOpen("empty.txt", "w"));
    EXPECT_TRUE(Exists(g_root + "empty.txt"));
    EXPECT_EQ(ReadFile(g_root + "empty.txt"), "");
}

TEST_F(LoadSaveFileTest, ReadingLooksInTheSaveAreaFirstAndMissingFilesGiveNull) {
    WriteGame("both.txt", "bundle");
    WriteSave("both.txt", "save");
    WriteGame("game.txt", "bundle only");
    LoadSaveFile* f = LoadSave_FOpen("both.txt", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Rest(f), "save");
    LoadSave_FDiscard(f);
    f = LoadSave_FOpen("game.txt", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Rest(f), "bundle only");
    LoadSave_FDiscard(f);

    EXPECT_EQ(LoadSave_FOpen("missing.txt", "r"), nullptr);
    EXPECT_EQ(LoadSave_FOpen("missing.txt", "rt"), nullptr);
    EXPECT_EQ(LoadSave_FOpen(nullptr, "w"), nullptr);
    EXPECT_EQ(LoadSave_FOpen("", "w"), nullptr);
    ASSERT_EQ(::mkdir((g_game + "folder").c_str(), 0700), 0);
    EXPECT_EQ(LoadSave_FOpen("folder", "r"), nullptr) << "a folder is no file";

    // Read-write on the bundle's file: the change lands in the save area, the
    // bundle keeps its bytes; closing without writes leaves the bytes as they were.
    f = LoadSave_FOpen("game.txt", "rw");
    ASSERT_NE(f, nullptr);
    LoadSave_FWrite(f, "B", 1, 1);
    EXPECT_TRUE(LoadSave_FClose(f));
    EXPECT_EQ(ReadFile(g_root + "game.txt"), "Bundle only");
    EXPECT_EQ(ReadFile(g_game + "game.txt"), "bundle only");
    WriteSave("keep.bin", std::string("\x00\x01\x02", 3));
    LoadSave_FClose(LoadSave_FOpen("keep.bin", "rw"));
    EXPECT_EQ(ReadFile(g_root + "keep.bin"), std::string("\x00\x01\x02", 3));

    // A refused name opens for writing but cannot be saved: close says so.
    LoadSaveFile* refused = LoadSave_FOpen("/proc/no-such-place/x.txt", "w");
    ASSERT_NE(refused, nullptr);
    EXPECT_FALSE(LoadSave_FClose(refused));
}

TEST_F(LoadSaveFileTest, WriteTextTurnsLoneLineFeedsIntoCrLf) {
    struct Case {
        std::string text, stored;
    } cases[] = {
        {"a\nb\r\nc", "a\r\nb\r\nc"}, {"\n", "\r\n"},         {"a\r\nb", "a\r\nb"},
        {"\n\n", "\r\n\r\n"},         {"\r\r\n", "\r\r\n"},   {"", ""},
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        LoadSaveFile* f = LoadSave_FOpen("t.txt", "w");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(LoadSave_FWriteText(f, c.text.c_str()), static_cast<int32_t>(c.stored.size())) << c.text;
        ASSERT_TRUE(LoadSave_FClose(f));
        EXPECT_EQ(ReadFile(g_root + "t.txt"), c.stored) << c.text;
    }
}

TEST_F(LoadSaveFileTest, GetCAtTheEndMovesOnePastItAndReportsTheEnd) {
    WriteGame("ab.txt", "ab");
    LoadSaveFile* f = LoadSave_FOpen("ab.txt", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(LoadSave_FEof(f));
    EXPECT_EQ(LoadSave_FGetC(f), 'a');
    EXPECT_EQ(LoadSave_FGetC(f), 'b');
    EXPECT_TRUE(LoadSave_FEof(f));
    EXPECT_EQ(LoadSave_FGetC(f), -1);
    EXPECT_EQ(LoadSave_FTell(f), 3);
    EXPECT_TRUE(LoadSave_FEof(f));
    LoadSave_FDiscard(f);

    // A byte of value 255 is a byte, not the end.
    WriteGame("ff.bin", "\xFF");
    f = LoadSave_FOpen("ff.bin", "rb");
    EXPECT_EQ(LoadSave_FGetC(f), 255);
    LoadSave_FDiscard(f);
}

TEST_F(LoadSaveFileTest, EolnLooksAtTheNextByteWithoutTakingIt) {
    WriteGame("lines.txt", "a\rb\nc");
    LoadSaveFile* f = LoadSave_FOpen("lines.txt", "r");
    ASSERT_NE(f, nullptr);
    const bool expected[] = {false, true, false, true, false, true};
    for (int32_t at = 0; at < 6; ++at) {
        LoadSave_FSeek(f, at, 0);
        EXPECT_EQ(LoadSave_FEoln(f), expected[at]) << at;
        EXPECT_EQ(LoadSave_FTell(f), at);
    }
    LoadSave_FDiscard(f);
}

TEST_F(LoadSaveFileTest, ReadRealTakesTheLongestDecimalNumber) {
    struct Case {
        std::string text;
        double value;
        int32_t consumed;
        int32_t position;  // after the call
    } cases[] = {
        {"  12.5e3xyz", 12500.0, 6, 8},
        {"\t\r\n\v\f-0.25", -0.25, 5, 10},
        {"+7", 7.0, 2, 2},
        {".5", 0.5, 2, 2},
        {"5.", 5.0, 2, 2},
        {"1e", 1.0, 1, 1},
        {"1.5e+", 1.5, 3, 3},
        {"2E-2 3", 0.02, 4, 4},
        {"0x10", 0.0, 1, 1},   // decimal only
        {"  abc", 0.0, 0, 2},  // no number: the white space stays skipped
        {"inf", 0.0, 0, 0},
        {"-", 0.0, 0, 0},
        {".", 0.0, 0, 0},
        {"   ", 0.0, 0, 3},
        {"", 0.0, 0, 0},
    };
    for (const Case& c : cases) {
        LoadSaveFile* f = LoadSave_FOpenMemory(c.text.data(), c.text.size());
        ASSERT_NE(f, nullptr);
        double value = -99.0;
        EXPECT_EQ(LoadSave_FReadReal(f, &value), c.consumed) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        EXPECT_EQ(LoadSave_FTell(f), c.position) << c.text;
        LoadSave_FDiscard(f);
    }
}

TEST_F(LoadSaveFileTest, ReadRealStopsAtTheEndOfTheFileNotOfTheMemory) {
    // Digits stand in the memory past the file's end: they are not the file's.
    LoadSaveFile* f = LoadSave_FOpenMemory("1234", 4);
    ASSERT_NE(f, nullptr);
    f->buffer->usedSize = 2;
    double value = 0.0;
    EXPECT_EQ(LoadSave_FReadReal(f, &value), 2);
    EXPECT_DOUBLE_EQ(value, 12.0);
    EXPECT_TRUE(LoadSave_FEof(f));
    LoadSave_FDiscard(f);

    // A number running to the very end of a file read from disk.
    WriteGame("n.txt", "  3.75");
    f = LoadSave_FOpen("n.txt", "r");
    EXPECT_EQ(LoadSave_FReadReal(f, &value), 4);
    EXPECT_DOUBLE_EQ(value, 3.75);
    EXPECT_EQ(LoadSave_FReadReal(f, &value), 0);
    EXPECT_DOUBLE_EQ(value, 0.0);
    LoadSave_FDiscard(f);

    // A long run of digits.
    const std::string digits(300, '9');
    f = LoadSave_FOpenMemory(digits.data(), digits.size());
    EXPECT_EQ(LoadSave_FReadReal(f, &value), 300);
    EXPECT_DOUBLE_EQ(value, 1e300);
    LoadSave_FDiscard(f);
}

TEST_F(LoadSaveFileTest, SeekTellAndBlockReadsStayWithinTheFile) {
    WriteGame("ten.bin", "0123456789");
    LoadSaveFile* f = LoadSave_FOpen("ten.bin", "rb");
    ASSERT_NE(f, nullptr);
    struct Case {
        int32_t offset, origin, position;
    } cases[] = {
        {3, 2, 7}, {20, 2, 0}, {-4, 2, 10}, {4, 0, 4}, {-5, 0, 0}, {2, 1, 2}, {-9, 1, 0}, {15, 0, 15}, {1, 7, 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadSave_FSeek(f, c.offset, c.origin), c.position) << c.offset << " from " << c.origin;
    char out[8] = {};
    LoadSave_FSeek(f, 8, 0);
    EXPECT_EQ(LoadSave_FRead(f, out, 1, 8), 2);
    EXPECT_EQ(std::string(out, 2), "89");
    EXPECT_EQ(LoadSave_FRead(f, out, 1, 8), 0);
    LoadSave_FSeek(f, 0, 0);
    EXPECT_EQ(LoadSave_FRead(f, out, 4, 2), 8);
    EXPECT_EQ(std::string(out, 8), "01234567");
    LoadSave_FDiscard(f);
}

TEST_F(LoadSaveFileTest, WritingPastTheEndLeavesZerosAndGrowsByDoubling) {
    LoadSaveFile* f = LoadSave_FOpen("gap.bin", "wb");
    ASSERT_NE(f, nullptr);
    LoadSave_FSeek(f, 3, 0);
    EXPECT_EQ(LoadSave_FWrite(f, "x", 1, 1), 1);
    EXPECT_EQ(LoadSave_FSeek(f, 0, 2), 4);
    EXPECT_TRUE(LoadSave_FClose(f));
    EXPECT_EQ(ReadFile(g_root + "gap.bin"), std::string("\0\0\0x", 4));

    // Byte by byte: the memory doubles ahead of the file, the file is exactly
    // what was written.
    f = LoadSave_FOpen("bytes.bin", "wb");
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        const char c = static_cast<char>('a' + i % 26);
        ASSERT_EQ(LoadSave_FWrite(f, &c, 1, 1), 1);
        expected += c;
    }
    EXPECT_EQ(f->buffer->size, 1024);
    EXPECT_EQ(f->buffer->usedSize, 1000);
    EXPECT_EQ(LoadSave_FSeek(f, 0, 2), 1000);
    EXPECT_TRUE(LoadSave_FEof(f));
    EXPECT_TRUE(LoadSave_FClose(f));
    EXPECT_EQ(ReadFile(g_root + "bytes.bin"), expected);
}

TEST(LoadSaveFilePaths, CreatePathDirectoriesMakesTheFoldersBeforeTheLastSeparator) {
    filetest::TempFolder folder("path_directories");
    ASSERT_TRUE(folder.Made());
    const std::string d = folder.Path();
    struct Case {
        std::string path;
        bool ok;
        std::string made;  // a folder that must exist afterwards ("" none)
    } cases[] = {
        {d + "/a/b/file.txt", true, d + "/a/b"},
        {d + "/c/d/", true, d + "/c/d"},
        {"no-separator.txt", true, ""},
        {d + "/a/b/file.txt/x", true, d + "/a/b/file.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(File_CreatePathDirectories(c.path.c_str()), c.ok) << c.path;
        if (!c.made.empty()) {
            EXPECT_TRUE(File_DirectoryExists(c.made.c_str())) << c.path;
        }
    }
    EXPECT_FALSE(Exists("no-separator.txt"));
    // A file in the way is not a folder.
    std::ofstream(d + "/plain") << "x";
    EXPECT_FALSE(File_CreatePathDirectories((d + "/plain/inner/f.txt").c_str()));
    EXPECT_TRUE(File_CreatePathDirectories(nullptr));
}

}  // namespace test_load_save_file
