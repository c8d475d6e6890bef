// The CSV reader: line counting and splitting, fields, loads into a grid from
// the save area or the bundle, and the default plain-file source's folders.
#include "engine/io/CsvReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/code/StringBuilder.h"
#include "engine/platform/MemoryManager.h"

namespace csv_reader_test {

// Tests a CSV reader from line splitting up to whole loads, using in-memory callbacks for its
// grids and files. CSV_Load looks for the text in the save area and then the bundle, takes the
// grid's width from the first line, and writes the fields through the grid target; RowsOf reads
// them back for comparison. g_world and g_files hold what the callbacks see and record, so the
// load fixture clears them before each test and installs the callbacks. A derived fixture swaps
// the file callbacks for the default source and works on real temporary folders.
char* NewBlock(const std::string& text) {
    // Allocated with MM_ALLOC because the test releases it with MM_FREE; the extra byte is for the
    // terminator.
    char* block = static_cast<char*>(MM_ALLOC(text.size() + 1, false));
    std::memcpy(block, text.c_str(), text.size() + 1);
    return block;
}

// ---------------------------------------------------------------------------
// Line counting and splitting

struct LinesCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class CsvLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(CsvLinesTest, CountAndSplitAgree) {
    const LinesCase& c = GetParam();
    char* text = NewBlock(c.text);
    // The count is taken first and passed to the split, so both must follow the same line-end
    // rules.
    const int64_t count = CSV_CountLines(text);
    EXPECT_EQ(count, static_cast<int64_t>(c.lines.size()));
    char** lines = CSV_SplitLines(text, count);
    std::vector<std::string> got;
    // Lines are copied into strings before the blocks are freed. The null check matters because a
    // split may give no array, and the comparison below then reports the missing lines.
    for (int64_t i = 0; i < count && lines; ++i) got.emplace_back(lines[i]);
    EXPECT_EQ(got, c.lines);
    // One free covers the whole array of lines; the entries are not freed one by one.
    MM_FREE(lines);
    MM_FREE(text);
}

// A line feed alone starts another line even at the end of the text, so "a\nb\n" has three lines,
// the last one empty. An ending that begins with a carriage return starts none there, so
// "a\r\nb\r\n" has two. In "a\n\r" the line feed opens an empty second line, which the carriage
// return closes.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvLinesTest,
    ::testing::Values(LinesCase{"Empty", "", {}},
                      LinesCase{"OneLineNoEnd", "a", {"a"}},
                      LinesCase{"LfEndedTwoLines", "a\nb\n", {"a", "b", ""}},
                      LinesCase{"CrLfEndedTwoLines", "a\r\nb\r\n", {"a", "b"}},
                      LinesCase{"CrLfUnended", "a\r\nb", {"a", "b"}},
                      LinesCase{"CrEnded", "a\r", {"a"}},
                      LinesCase{"CrCrIsOneLineEnd", "a\r\rb", {"a", "b"}},
                      LinesCase{"CrCrEnded", "a\r\r", {"a"}},
                      LinesCase{"CrCrLfIsOneLineEnd", "a\r\r\nb", {"a", "b"}},
                      LinesCase{"BlankLineLf", "a\n\nb", {"a", "", "b"}},
                      LinesCase{"BlankLineCrLf", "a\r\n\r\nb", {"a", "", "b"}},
                      LinesCase{"CrLfThenLf", "a\r\n\nb", {"a", "", "b"}},
                      LinesCase{"LfThenCrEnded", "a\n\r", {"a", ""}},
                      LinesCase{"OnlyLf", "\n", {"", ""}},
                      LinesCase{"OnlyCrLf", "\r\n", {""}}),
    [](const ::testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

TEST(CsvCountColumnsTest, CommasOutsideQuotedFields) {
    const std::pair<const char*, int64_t> cases[] = {
        {"", 1},
        {"a", 1},
        {"a,b", 2},
        {",,", 3},
        {"\"x,y\",z", 2},
        {"a,\"x,y\"", 2},
        {"a,\"b\"\"c,d\",f", 3},           // a doubled quote inside does not close
        {"a\"b,c", 2},                   // a quote inside a field opens nothing
        {"\"open,never,closed", 1},
    };
    // The count is one more than the commas outside quoted fields, so an empty line still has one
    // column. A quote opens a quoted field only at the field's start, and one that is never closed
    // hides the commas up to the end of the line.
    for (const auto& [line, expected] : cases) EXPECT_EQ(CSV_CountColumns(line), expected) << line;
}

// ---------------------------------------------------------------------------
// Loading into a grid

const char* const kUntouched = "<as created>";

struct TestGrid {
    int width = 0, height = 0;
    bool alive = true;
    std::vector<std::string> cells;
    // Cells are stored row by row: with width 3, column 1 of row 2 is at 2 * 3 + 1 = 7. Nothing is
    // checked here, so callers must stay within the grid.
    std::string& At(int column, int row) { return cells[static_cast<size_t>(row) * width + column]; }
};

// Grids are never erased, so an id, which is an index into the vector, stays valid for the whole
// test. Destroying one only adds its id to the list.
struct GridWorld {
    std::vector<TestGrid> grids;
    std::vector<int> destroyed;
    bool refuseCreate = false;
    // The create call still returns an id, but the size query then denies that the grid exists.
    bool vanishOnCreate = false;
};
GridWorld g_world;

int TestCreate(int width, int height) {
    if (g_world.refuseCreate) return -1;
    TestGrid grid;
    grid.width = width;
    grid.height = height;
    // Each cell starts with a marker text, so a test can tell a cell that was never written from
    // one that was given an empty string.
    grid.cells.assign(static_cast<size_t>(width) * height, kUntouched);
    grid.alive = !g_world.vanishOnCreate;
    g_world.grids.push_back(grid);
    return static_cast<int>(g_world.grids.size()) - 1;
}
bool TestGetSize(int grid, int* width, int* height) {
    if (grid < 0 || grid >= static_cast<int>(g_world.grids.size()) || !g_world.grids[grid].alive) return false;
    *width = g_world.grids[grid].width;
    *height = g_world.grids[grid].height;
    return true;
}
void TestSetCell(int grid, int column, int row, const char* text) {
    TestGrid& g = g_world.grids.at(grid);
    // Reports a cell outside the grid and returns before the write. The reader therefore has to
    // drop such cells itself before it calls the target.
    ASSERT_TRUE(column >= 0 && column < g.width && row >= 0 && row < g.height);
    g.At(column, row) = text;
}
void TestDestroy(int grid) { g_world.destroyed.push_back(grid); }

const CsvGridTarget kTestTarget{TestCreate, TestGetSize, TestSetCell, TestDestroy};

struct FileWorld {
    std::map<std::string, std::string> saveArea, bundle;
    std::vector<std::string> reads;
};
FileWorld g_files;

char* ReadFrom(const std::map<std::string, std::string>& files, const char* name, size_t* size, const char* where) {
    // Logged before the lookup, so a read of a missing file would show up in the list as well.
    g_files.reads.push_back(std::string(where) + ":" + name);
    const auto it = files.find(name);
    if (it == files.end()) return nullptr;
    *size = it->second.size();
    // The caller receives the block and its ownership. The size leaves out the added terminator,
    // and copying by length keeps any NUL inside the text.
    char* data = static_cast<char*>(MM_ALLOC(it->second.size() + 1, false));
    std::memcpy(data, it->second.data(), it->second.size());
    data[it->second.size()] = '\0';
    return data;
}
bool TestSaveExists(const char* name) { return g_files.saveArea.count(name) != 0; }
char* TestReadSave(const char* name, size_t* size) { return ReadFrom(g_files.saveArea, name, size, "save"); }
bool TestBundleExists(const char* name) { return g_files.bundle.count(name) != 0; }
char* TestReadBundle(const char* name, size_t* size) { return ReadFrom(g_files.bundle, name, size, "bundle"); }

const CsvFileSource kTestSource{TestSaveExists, TestReadSave, TestBundleExists, TestReadBundle};

using Rows = std::vector<std::vector<std::string>>;

class CsvLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both worlds are cleared before the callbacks go in, so ids start at 0 again and no file
        // or setting is left from an earlier test.
        g_world = GridWorld{};
        g_files = FileWorld{};
        CSV_SetGridTarget(&kTestTarget);
        CSV_SetFileSource(&kTestSource);
    }
    void TearDown() override {
        // Null leaves the reader without a grid target, and for the file source it brings back the
        // default.
        CSV_SetGridTarget(nullptr);
        CSV_SetFileSource(nullptr);
    }
    static Rows RowsOf(int grid) {
        Rows rows;
        // A negative id turns into a huge index and makes at() throw, which is why tests assert
        // that the load succeeded before they call this.
        TestGrid& g = g_world.grids.at(grid);
        for (int r = 0; r < g.height; ++r) {
            rows.emplace_back();
            for (int c = 0; c < g.width; ++c) rows.back().push_back(g.At(c, r));
        }
        return rows;
    }
    static int LoadText(const std::string& text) {
        // Reuses one bundle name and replaces its text on each call, so the text passes through
        // the complete load and not just the field splitter.
        g_files.bundle["data.csv"] = text;
        return CSV_Load("data.csv");
    }
};

TEST_F(CsvLoadTest, CrLfLinesWithQuotedComma) {
    const int grid = LoadText("a,b\r\n1,\"x,y\"\r\n");
    ASSERT_GE(grid, 0);
    EXPECT_EQ(RowsOf(grid), (Rows{{"a", "b"}, {"1", "x,y"}}));
}

TEST_F(CsvLoadTest, BlankLineBetweenLfLinesIsAnEmptyRow) {
    const int grid = LoadText("a\n\nb");
    ASSERT_GE(grid, 0);
    // The blank line has one empty field, so its cell is written with "" and does not keep the
    // marker text.
    EXPECT_EQ(RowsOf(grid), (Rows{{"a"}, {""}, {"b"}}));
}

TEST_F(CsvLoadTest, LfEndedTextHasATrailingEmptyRow) {
    const int grid = LoadText("a,b\n1,2\n");
    ASSERT_GE(grid, 0);
    // The last line feed opens a third, empty line. Its single empty field fills column 0, and
    // column 1 keeps the text it was created with.
    EXPECT_EQ(RowsOf(grid), (Rows{{"a", "b"}, {"1", "2"}, {"", kUntouched}}));
}

TEST_F(CsvLoadTest, WidthComesFromTheFirstLine) {
    // Extra fields are lost; missing fields keep what the grid was created with.
    const int grid = LoadText("a,b\r\n1,2,3,4\r\nx\r\n");
    ASSERT_GE(grid, 0);
    EXPECT_EQ(RowsOf(grid), (Rows{{"a", "b"}, {"1", "2"}, {"x", kUntouched}}));
}

struct FieldCase {
    const char* name;
    std::string line;
    std::vector<std::string> fields;
};
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class CsvFieldTest : public CsvLoadTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(CsvFieldTest, SplitsOneLine) {
    const FieldCase& c = GetParam();
    const int grid = LoadText(c.line);
    ASSERT_GE(grid, 0);
    // The one line sets the width and also supplies the fields, so column count and field
    // splitting must agree: too high a count would leave a marker cell, too low a one would lose a
    // field.
    EXPECT_EQ(RowsOf(grid), Rows{c.fields});
}

// In a"b"c the first quote is dropped and the second kept, giving ab"c; the count starts afresh
// after the comma, so d"e gives de. UTF-8 text passes unchanged because no byte of a multi-byte
// character equals a comma or a quote.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvFieldTest,
    ::testing::Values(
        FieldCase{"Plain", "a,b,c", {"a", "b", "c"}},
        FieldCase{"DoubledQuotesAroundAWord", "\"say \"\"hi\"\" now\",z", {"say \"hi\" now", "z"}},
        FieldCase{"QuotedComma", "\"x,y\",z", {"x,y", "z"}},
        FieldCase{"QuotedLastField", "a,\"b\"", {"a", "b"}},
        FieldCase{"EmptyQuoted", "\"\",b", {"", "b"}},
        FieldCase{"EmptyFields", ",,", {"", "", ""}},
        FieldCase{"UnclosedQuoteKeepsCommas", "\"a,b", {"a,b"}},
        // A quote that does not open a field: pairs give one quote, a lone one vanishes.
        FieldCase{"QuotesInsideAField", "a\"b\"c,d\"e", {"ab\"c", "de"}},
        FieldCase{"QuoteAfterSpaceDoesNotOpen", "a, \"b\"", {"a", " b\""}},
        FieldCase{"Utf8Copied", "\xC3\xA9t\xC3\xA9,\xE2\x82\xAC", {"\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC"}}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST_F(CsvLoadTest, MissingOrEmptyFileGivesMinusOne) {
    EXPECT_EQ(CSV_Load("nowhere.csv"), -1);
    g_files.bundle["empty.csv"] = "";
    EXPECT_EQ(CSV_Load("empty.csv"), -1);
    // The explicit length is needed, since a string built from the bare literal would end at the
    // leading NUL and be the same as the empty case.
    g_files.bundle["nul.csv"] = std::string("\0a,b", 4);  // no text before the NUL
    EXPECT_EQ(CSV_Load("nul.csv"), -1);
    EXPECT_TRUE(g_world.grids.empty());
    EXPECT_EQ(CSV_Load(nullptr), -1);
}

TEST_F(CsvLoadTest, SaveAreaComesBeforeBundle) {
    g_files.saveArea["scores.csv"] = "saved";
    g_files.bundle["scores.csv"] = "shipped";
    g_files.bundle["only.csv"] = "bundled";
    const int saved = CSV_Load("scores.csv");
    const int bundled = CSV_Load("only.csv");
    ASSERT_GE(saved, 0);
    ASSERT_GE(bundled, 0);
    EXPECT_EQ(RowsOf(saved), (Rows{{"saved"}}));
    EXPECT_EQ(RowsOf(bundled), (Rows{{"bundled"}}));
    // Reads are logged even when they miss, so the absence of "save:only.csv" shows that the
    // reader asks whether a file exists before it reads it.
    EXPECT_EQ(g_files.reads, (std::vector<std::string>{"save:scores.csv", "bundle:only.csv"}));
}

TEST_F(CsvLoadTest, GridThatCannotBeMadeOrVanishesGivesMinusOne) {
    g_world.refuseCreate = true;
    EXPECT_EQ(LoadText("a,b"), -1);
    EXPECT_TRUE(g_world.destroyed.empty());

    g_world.refuseCreate = false;
    g_world.vanishOnCreate = true;
    EXPECT_EQ(LoadText("a,b"), -1);
    // The refused attempt stored no grid, so the vanishing one has id 0. Its size query fails
    // after creation, and the load must then destroy it.
    EXPECT_EQ(g_world.destroyed, std::vector<int>{0});  // the half-made grid is given back
}

TEST_F(CsvLoadTest, NoGridTargetGivesMinusOne) {
    CSV_SetGridTarget(nullptr);
    g_files.bundle["data.csv"] = "a";
    EXPECT_EQ(CSV_Load("data.csv"), -1);
    // The missing target is noticed before any file is read.
    EXPECT_TRUE(g_files.reads.empty());
}

TEST_F(CsvLoadTest, FillAndSetCellRefuseMissingGrids) {
    // A writable array, because the fill function takes its lines as non-const text.
    char line[] = "a,b";
    char* lines[] = {line};
    EXPECT_FALSE(CSV_FillGrid(5, lines, 1));
    EXPECT_FALSE(CSV_SetCell(5, 0, 0, "x"));
    const int grid = TestCreate(1, 1);
    EXPECT_FALSE(CSV_FillGrid(grid, lines, 0));
    // The result says whether the grid exists, not whether a cell was written: positions outside
    // the 1 by 1 grid return true and change nothing.
    EXPECT_TRUE(CSV_SetCell(grid, 3, 0, "ignored"));
    EXPECT_TRUE(CSV_SetCell(grid, 0, -1, "ignored"));
    EXPECT_EQ(RowsOf(grid), (Rows{{kUntouched}}));
    EXPECT_TRUE(CSV_SetCell(grid, 0, 0, "kept"));
    EXPECT_EQ(RowsOf(grid), (Rows{{"kept"}}));
}

// ---------------------------------------------------------------------------
// The plain-file default source

TEST(CsvContainedNameTest, RefusesNamesThatLeaveTheFolder) {
    // A name passes as long as its depth never drops below the start: a/b/../../c.csv goes 1, 2,
    // 1, 0 and is accepted, while sub/../../data.csv goes 1, 0, -1 and is refused. A backslash
    // counts as a separator too, and dots within a longer part, as in ..data.csv, have no special
    // meaning.
    const std::pair<const char*, bool> cases[] = {
        {"data.csv", true},        {"sub/data.csv", true},      {"./data.csv", true},
        {"sub/../data.csv", true}, {"a/b/../../c.csv", true},   {"..data.csv", true},
        {"data..csv", true},       {"../data.csv", false},      {"sub/../../data.csv", false},
        {"/etc/passwd", false},    {"\\abs.csv", false},        {"..\\data.csv", false},
        {"a/./../..", false},      {"..", false},               {"", false},
    };
    for (const auto& [name, ok] : cases) EXPECT_EQ(CSV_IsContainedName(name), ok) << name;
    EXPECT_FALSE(CSV_IsContainedName(nullptr));
}

class CsvPlainFileTest : public CsvLoadTest {
protected:
    void SetUp() override {
        // The base set-up must run first, as it installs the in-memory file source that the next
        // line replaces.
        CsvLoadTest::SetUp();
        CSV_SetFileSource(nullptr);  // the default
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/csv_test_XXXXXX";
        // mkdtemp writes the final name over the X characters, so it needs a writable, terminated
        // copy of the pattern.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        root_ = buffer.data();
        save_ = root_ + "/save";
        bundle_ = root_ + "/bundle";
        ASSERT_EQ(mkdir(save_.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(bundle_.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((bundle_ + "/sub").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((bundle_ + "/dir.csv").c_str(), 0700), 0);
        CSV_SetSaveAreaFolder(save_.c_str());
        // This folder is given with a trailing slash and the save folder without one, so both
        // forms must join correctly with a file name.
        CSV_SetBundleFolder((bundle_ + "/").c_str());
    }
    void TearDown() override {
        CSV_SetSaveAreaFolder(nullptr);
        CSV_SetBundleFolder(nullptr);
        // rmdir removes only empty folders, so the files go first, then the inner folders, and the
        // root last.
        for (const std::string& f : written_) unlink(f.c_str());
        rmdir((bundle_ + "/dir.csv").c_str());
        rmdir((bundle_ + "/sub").c_str());
        rmdir(bundle_.c_str());
        rmdir(save_.c_str());
        rmdir(root_.c_str());
        CsvLoadTest::TearDown();
    }
    void Write(const std::string& path, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a load follows. Binary mode keeps "\r\n" as written.
        std::ofstream(path, std::ios::binary) << text;
        written_.push_back(path);
    }
    std::string root_, save_, bundle_;
    std::vector<std::string> written_;
};

TEST_F(CsvPlainFileTest, ReadsSaveAreaThenBundle) {
    Write(bundle_ + "/levels.csv", "b1,b2\r\n");
    Write(bundle_ + "/sub/deep.csv", "deep");
    const int fromBundle = CSV_Load("levels.csv");
    ASSERT_GE(fromBundle, 0);
    EXPECT_EQ(RowsOf(fromBundle), (Rows{{"b1", "b2"}}));
    const int nested = CSV_Load("sub/../sub/deep.csv");
    ASSERT_GE(nested, 0);
    EXPECT_EQ(RowsOf(nested), (Rows{{"deep"}}));

    // The same name now exists in both folders, and the next load must return the saved text, not
    // the bundled one it found before.
    Write(save_ + "/levels.csv", "s1\r\n");
    const int fromSave = CSV_Load("levels.csv");
    ASSERT_GE(fromSave, 0);
    EXPECT_EQ(RowsOf(fromSave), (Rows{{"s1"}}));
}

TEST_F(CsvPlainFileTest, RefusesEscapesFoldersAndUnsetFolders) {
    // This file really exists one level above both folders, so the -1 results below come from the
    // refused names and not from a missing file.
    Write(root_ + "/outside.csv", "secret");
    EXPECT_EQ(CSV_Load("../outside.csv"), -1);
    EXPECT_EQ(CSV_Load((root_ + "/outside.csv").c_str()), -1);
    EXPECT_EQ(CSV_Load("dir.csv"), -1);  // a folder, not a file
    EXPECT_EQ(CSV_Load("missing.csv"), -1);

    Write(bundle_ + "/here.csv", "here");
    // With both folders unset, a file that is present in the bundle folder can no longer be found.
    CSV_SetBundleFolder(nullptr);
    CSV_SetSaveAreaFolder(nullptr);
    EXPECT_EQ(CSV_Load("here.csv"), -1);
    EXPECT_TRUE(g_world.grids.empty());
}

}  // namespace csv_reader_test
