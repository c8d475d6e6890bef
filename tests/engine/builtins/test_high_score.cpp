// The high-score table: insertion order, places outside the table, the file
// read as outside input (cut, foreign, oversized and negative name lengths),
// names cut at a character boundary when saved, and a failed save that keeps
// the old file.
#include "engine/builtins/HighScore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/code/Console.h"
#include "engine/io/SaveAreaFile.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/io/FileTestSupport.h"

namespace high_score {

// Drives the high-score table through its free functions, first in memory, then through byte
// buffers, then through a real file in a temporary folder. The table is shared state behind those
// functions, so each test runs between HighScore_Init and HighScore_Shutdown. Small builders
// assemble file images byte by byte, which lets the parser be tested apart from
// HighScore_Serialise. The changed flag links the parts: adding a score that gets a place sets it,
// and HighScore_SaveIfChanged depends on it.
class HighScoreTable : public ::testing::Test {
protected:
    void SetUp() override { HighScore_Init(); }
    void TearDown() override { HighScore_Shutdown(); }
};

TEST_F(HighScoreTable, EqualValuesGoBelowAndTheRestStayEmpty) {
    HighScore_Add("five", 5);
    HighScore_Add("seven", 7);
    HighScore_Add("again", 5);
    EXPECT_STREQ(HighScore_Name(1), "seven");
    EXPECT_STREQ(HighScore_Name(2), "five");
    EXPECT_STREQ(HighScore_Name(3), "again");
    EXPECT_EQ(HighScore_Value(1), 7);
    EXPECT_EQ(HighScore_Value(3), 5);
    // Places count from 1 to 10, and three scores were added, so 4 to 10 must still hold the
    // empty-place name and 0.
    for (int32_t place = 4; place <= 10; ++place) {
        EXPECT_STREQ(HighScore_Name(place), "<nobody>") << place;
        EXPECT_EQ(HighScore_Value(place), 0) << place;
    }
    EXPECT_TRUE(HighScore_Changed());
}

// Empty places hold 0 and an equal value goes below those already there, so a zero would land in
// place 11, off the table. The flag must then stay unset.
TEST_F(HighScoreTable, AZeroOnAClearedTableChangesNothing) {
    HighScore_Add("zero", 0);
    EXPECT_STREQ(HighScore_Name(1), "<nobody>");
    EXPECT_FALSE(HighScore_Changed());
}

TEST_F(HighScoreTable, TheEleventhGrowingValuePushesTheSmallestOff) {
    // Each value beats all before it and enters at place 1. After p11 the ten places hold p11 down
    // to p2, and p1 has dropped off.
    for (int32_t v = 1; v <= 11; ++v) HighScore_Add(("p" + std::to_string(v)).c_str(), v);
    EXPECT_STREQ(HighScore_Name(1), "p11");
    EXPECT_STREQ(HighScore_Name(10), "p2");
    EXPECT_EQ(HighScore_Value(10), 2);
}

TEST_F(HighScoreTable, PlacesOutsideTheTableGiveAnEmptyNameAndZero) {
    HighScore_Add("top", 9);
    // An empty place inside the table reads "<nobody>", while a place outside it reads "". The two
    // extremes catch index arithmetic that would overflow, such as INT32_MIN - 1.
    for (int32_t place : {0, -1, 11, INT32_MIN, INT32_MAX}) {
        EXPECT_STREQ(HighScore_Name(place), "") << place;
        EXPECT_EQ(HighScore_Value(place), 0) << place;
    }
}

TEST_F(HighScoreTable, ClearUsesTheEmptyPlaceNameAndMarksNothing) {
    HighScore_Clear();
    EXPECT_STREQ(HighScore_Name(1), "<nobody>");
    EXPECT_EQ(HighScore_Value(1), 0);
    EXPECT_FALSE(HighScore_Changed());
}

// Least significant byte first: 257 becomes {1, 1, 0, 0}.
std::vector<uint8_t> U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// A file of the given records with its true total length.
std::vector<uint8_t> File(const std::vector<uint8_t>& records) {
    // The stored length counts the 8 header bytes too: Record("kept", 7) takes 12 bytes, so its
    // file states 20.
    std::vector<uint8_t> out = Join({{'H', 'I', 'S', 'C'}, U32(uint32_t(8 + records.size())), records});
    return out;
}
// The length field holds the name's own size without filler. "ann" gives 4 length bytes, 3 name
// bytes, 1 filler byte and 4 value bytes, 12 in all.
std::vector<uint8_t> Record(const std::string& name, int32_t value) {
    std::vector<uint8_t> r = U32(uint32_t(name.size()));
    r.insert(r.end(), name.begin(), name.end());
    while (r.size() % 4) r.push_back(0xF0);
    return Join({r, U32(uint32_t(value))});
}

TEST_F(HighScoreTable, AThreeByteNameGetsOneFillerByte) {
    HighScore_Add("abc", 42);
    std::vector<uint8_t> bytes;
    HighScore_Serialise(&bytes);
    const std::vector<uint8_t> first = {3, 0, 0, 0, 'a', 'b', 'c', 0xF0, 42, 0, 0, 0};
    // Guards the iterator arithmetic below, which would run past the end of a shorter buffer.
    ASSERT_GT(bytes.size(), 8 + first.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 8 + long(first.size())), first);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 8), U32(uint32_t(bytes.size())));
}

TEST_F(HighScoreTable, CorruptFilesNeverReadPastTheirBytes) {
    const std::vector<uint8_t> two = Join({Record("ann", 30), Record("bob", 20)});
    // A null name marks the one case whose place 1 is compared with 256 letters n instead of a
    // literal.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int places;        // what Parse reports
        const char* name;  // place 1 afterwards
    };
    std::vector<uint8_t> longer = File(two);
    // The file is 32 bytes long (8 + 12 + 12) and now states 33. Changing the low byte alone is
    // enough because the size is below 256.
    longer[4] = uint8_t(longer.size() + 1);  // claims a byte it does not have
    std::vector<uint8_t> cutValue = File(Join({Record("ann", 30), {3, 0, 0, 0, 'b', 'o', 'b', 0xF0, 1}}));
    // Parse gives -1 when the header is refused, otherwise the number of whole records read before
    // the first bad one. Each bad case has one defect: the 257-byte name comes with its filler,
    // 260 bytes in all, so only its length is wrong, and 0xFFFFFFFC is -4 when read as signed.
    const Case cases[] = {
        {"empty", {}, -1, "<nobody>"},
        {"foreign magic", Join({{'H', 'I', 'S', 'X'}, U32(8)}), -1, "<nobody>"},
        {"stored length past the end", longer, -1, "<nobody>"},
        {"two whole records", File(two), 2, "ann"},
        {"value cut short", cutValue, 1, "ann"},
        {"name length 257", File(Join({U32(257), std::vector<uint8_t>(260, 'x'), U32(5)})), 0, "<nobody>"},
        {"negative name length", File(Join({U32(0xFFFFFFFCu), U32(5)})), 0, "<nobody>"},
        {"name runs past the end", File(Join({U32(200), {'a', 'b'}})), 0, "<nobody>"},
        {"name of 256 bytes", File(Record(std::string(256, 'n'), 8)), 1, nullptr},
    };
    for (const Case& c : cases) {
        // Without this, a name left by the previous case could satisfy the check for this one.
        HighScore_Clear();
        EXPECT_EQ(HighScore_Parse(c.bytes.data(), c.bytes.size()), c.places) << c.what;
        if (c.name) EXPECT_STREQ(HighScore_Name(1), c.name) << c.what;
        else EXPECT_EQ(std::string(HighScore_Name(1)), std::string(256, 'n')) << c.what;
        EXPECT_STREQ(HighScore_Name(3), "<nobody>") << c.what;
    }
    HighScore_Clear();
    ASSERT_EQ(HighScore_Parse(cutValue.data(), cutValue.size()), 1);
    EXPECT_STREQ(HighScore_Name(2), "<nobody>");  // the cut record left its place alone
    // A record without a name empties its place.
    const std::vector<uint8_t> unnamed = File(Record("", 0));
    // A zero length is valid and counts as a record, so the place reads "" and not "<nobody>".
    ASSERT_EQ(HighScore_Parse(unnamed.data(), unnamed.size()), 1);
    EXPECT_STREQ(HighScore_Name(1), "");
}

TEST_F(HighScoreTable, LongNamesAreCutAtACharacterBoundaryAndReadBack) {
    // 255 ASCII bytes then a two-byte character: byte 256 is its first half.
    const std::string name = std::string(255, 'a') + "\xC3\xA9" + "tail";
    HighScore_Add(name.c_str(), 99);
    HighScore_Add("second", 50);
    std::vector<uint8_t> bytes;
    HighScore_Serialise(&bytes);
    // Low byte of the first record's name length. A plain cut at 256 bytes would show 0 here and
    // leave half a character at the end.
    EXPECT_EQ(bytes[8], 255);
    HighScore_Clear();
    // Two scores were added but ten records come back, because empty places are written too.
    ASSERT_EQ(HighScore_Parse(bytes.data(), bytes.size()), 10);
    EXPECT_EQ(std::string(HighScore_Name(1)), std::string(255, 'a'));
    EXPECT_STREQ(HighScore_Name(2), "second");
    EXPECT_EQ(HighScore_Value(2), 50);
}

// Adds a temporary folder mapped as the save area. Members are destroyed in reverse order, so
// folders_ goes before the dir_ it points into. A failed assertion in SetUp keeps the test body
// from running.
class HighScoreFile : public HighScoreTable {
protected:
    void SetUp() override {
        HighScoreTable::SetUp();
        ASSERT_TRUE(dir_.Made());
        ASSERT_TRUE(folders_.Use(dir_.Path(), true, false));
        path_ = filetest::MappedFolders::save + kHighScoreFileName;
    }
    void Write(const std::vector<uint8_t>& bytes) {
        // Binary mode keeps bytes equal to a newline from being translated, and the stream closes
        // on return, so the file is complete before a test loads it.
        std::ofstream f(path_, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    filetest::TempFolder dir_{"high_score"};
    filetest::MappedFolders folders_;
    std::string path_;
};

TEST_F(HighScoreFile, ASavedTableLoadsBackInTheNextRun) {
    HighScore_Add("ann", 30);
    HighScore_Add("bob", 40);
    HighScore_SaveIfChanged();
    EXPECT_FALSE(HighScore_Changed());
    // Shutting down and starting again drops the table in memory, so the names checked below can
    // only come from the file.
    HighScore_Shutdown();
    HighScore_Init();
    HighScore_Load();
    EXPECT_STREQ(HighScore_Name(1), "bob");
    EXPECT_EQ(HighScore_Value(2), 30);
    EXPECT_STREQ(HighScore_Name(3), "<nobody>");  // saved as a named place
    EXPECT_FALSE(HighScore_Changed());
}

TEST_F(HighScoreFile, AnUnchangedTableDoesNotRewriteTheFile) {
    const std::vector<uint8_t> original = File(Record("kept", 7));
    Write(original);
    HighScore_Load();
    // Memory now differs from the file, yet clearing does not set the changed flag, so the save
    // must leave the file's bytes as they were.
    HighScore_Clear();
    HighScore_SaveIfChanged();
    const std::string now = filetest::ReadFile(path_);
    EXPECT_EQ(std::vector<uint8_t>(now.begin(), now.end()), original);
}

TEST_F(HighScoreFile, AFailedSaveKeepsTheOldFileAndSaysSo) {
    const std::vector<uint8_t> original = File(Record("kept", 7));
    Write(original);
    HighScore_Load();
    // Sets the changed flag; without it the save would be skipped and the hook never reached.
    HighScore_Add("new", 100);
    consoletest::CaptureConsole console;
    tagIConsole* old = Console_SetDebug(&console);
    const SaveWriteStepHook oldHook = LoadSave_SetBeforeCommitHook([] { return false; });
    HighScore_SaveIfChanged();
    // The hook and the console are put back before the checks. The console object is local, so its
    // pointer must not stay installed after the test ends.
    LoadSave_SetBeforeCommitHook(oldHook);
    Console_SetDebug(old);
    const std::string now = filetest::ReadFile(path_);
    EXPECT_EQ(std::vector<uint8_t>(now.begin(), now.end()), original);
    EXPECT_NE(console.text.find("Unable to save file " + path_), std::string::npos) << console.text;
}

}  // namespace high_score
