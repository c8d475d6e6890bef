// The text, binary and legacy file built-ins on real folders (a bundle and a
// save area per test): ids 1 to 31 counted apart for text and binary files,
// the save area's copy first, line reading, CR LF writing, files written only
// at close, the binary modes, every error text, and the shut-down.
#include "engine/builtins/FileTextBuiltins.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "engine/builtins/FileBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/code/CommaLocale.h"
#include "tests/engine/io/FileTestSupport.h"

namespace test_file_text_builtins {

using builtincall::Arg;
using builtincall::ExpectUndefined;
using builtincall::Real;
using builtincall::Text;
using filetest::Exists;
using filetest::ReadFile;

// These are references to the strings that MappedFolders holds, so they follow whatever the
// fixture's mapped_.Use has set for the current test. File names are appended to them directly, so
// both strings must already end in a separator.
std::string& g_game = filetest::MappedFolders::game;
std::string& g_root = filetest::MappedFolders::save;

// Building a std::string from a null pointer is undefined, so an error without text becomes an
// empty string here.
std::string LastError() { return error_last.GetStringText() ? error_last.GetStringText() : ""; }

// Each test gets its own temporary folder, a freshly registered block of built-ins, empty file
// tables and a captured debug console. The tests call the built-ins by name and then compare the
// bytes on disk, the captured console text and the recorded error.
class FileTextBuiltinsTest : public consoletest::QuietErrorsTest {
protected:
    // The order matters: the folder must exist before it is mapped, and the folders must be mapped
    // before a test opens a file. The ASSERTs are fatal, so a test body does not run against
    // folders that were not set up.
    void SetUp() override {
        QuietErrorsTest::SetUp();
        MemoryManager::Init();
        ASSERT_TRUE(folder_.Made());
        dir_ = folder_.Path();
        // The game's folder is the current one, as a game runs; the legacy
        // file's names are taken from there.
        ASSERT_TRUE(mapped_.Use(dir_, true, true));
        oldDebug_ = Console_SetDebug(&debug_);
        // The function table and the file tables outlive a single test. Freeing the first puts
        // this block's rows at index 0, which the registration test relies on. Emptying the second
        // makes the first id handed out 1, which many tests compare with literally.
        Function_FreeTable();
        FileTables_Empty();
        FileRows_TextBinary();
    }
    // Teardown undoes the setup: files still held are dropped without being written, the console
    // pointer goes back before debug_ is destroyed, and the folders are unmapped before the
    // temporary folder is deleted.
    void TearDown() override {
        FileTables_Empty();
        Function_FreeTable();
        Console_SetDebug(oldDebug_);
        mapped_.Restore();
        EXPECT_TRUE(folder_.Remove()) << dir_;
        QuietErrorsTest::TearDown();
    }

    // Binary mode keeps CR and LF exactly as given. The stream is a temporary that is flushed and
    // closed at the end of the statement, so the file is complete before a built-in opens it.
    static void WriteGame(const std::string& name, const std::string& bytes) {
        std::ofstream(g_game + name, std::ios::binary) << bytes;
    }
    static void WriteSave(const std::string& name, const std::string& bytes) {
        std::ofstream(g_root + name, std::ios::binary) << bytes;
    }
    // Runs the call and gives the error it reported ("" for none).
    template <typename Fn>
    static std::string ErrorOf(Fn&& call) {
        // Clearing the state first keeps an error from an earlier call out of the result. The
        // error_occurred flag decides, not the text, so a message left over in error_last is not
        // mistaken for a new one.
        Error_ResetState();
        call();
        return error_occurred ? LastError() : std::string();
    }
    // This is a substring match, so whatever else the reporter puts around the message does not
    // matter.
    static bool Reports(const std::string& error, const char* text) { return error.find(text) != std::string::npos; }

    filetest::TempFolder folder_{"file_text_builtins"};
    std::string dir_;
    filetest::MappedFolders mapped_;
    // Holds the console that was active before the test. The engine is given the address of
    // debug_, so that pointer has to be replaced in TearDown while debug_ still exists.
    tagIConsole* oldDebug_ = nullptr;
    consoletest::CaptureConsole debug_;
};

// Order and argument counts are both checked, so adding, removing or moving a built-in means
// changing this table too.
TEST_F(FileTextBuiltinsTest, TheBlockRegistersItsNamesInOrder) {
    static const builtincall::Row kRows[] = {
        {"file_text_open_read", 1},  {"file_text_open_write", 1},   {"file_text_open_append", 1},
        {"file_text_open_from_string", 1}, {"file_text_close", 1},  {"file_text_read_string", 1},
        {"file_text_readln", 1},     {"file_text_read_real", 1},    {"file_text_eof", 1},
        {"file_text_eoln", 1},       {"file_text_write_string", 2}, {"file_text_write_real", 2},
        {"file_text_writeln", 1},    {"file_bin_open", 2},          {"file_bin_rewrite", 1},
        {"file_bin_close", 1},       {"file_bin_position", 1},      {"file_bin_size", 1},
        {"file_bin_seek", 2},        {"file_bin_read_byte", 1},     {"file_bin_write_byte", 2},
        {"file_open_read", 1},       {"file_open_write", 1},        {"file_open_append", 1},
        {"file_close", 0},           {"file_read_string", 0},       {"file_read_real", 0},
        {"file_readln", 0},          {"file_eof", 0},               {"file_write_string", 1},
        {"file_write_real", 1},      {"file_writeln", 0},
    };
    builtincall::ExpectRegisteredRows(kRows);
    const char* after = nullptr;
    // The table has 32 rows at indices 0 to 31, so index 32 is one past the end. A name found
    // there would mean the block registers more than is listed, and the failure message prints it.
    Function_GetEntry(static_cast<int>(std::size(kRows)), &after, nullptr, nullptr);
    EXPECT_EQ(after, nullptr) << after;
}

TEST_F(FileTextBuiltinsTest, ThirtyOneIdsOfEachKindCountedApart) {
    WriteGame("in.txt", "x");
    // The same file may be open many times at once, and each open takes the next id. The ids start
    // at 1, so 0 can stand for a file that is never open.
    for (int id = 1; id <= 31; ++id) EXPECT_EQ(Real("file_text_open_read", {"in.txt"}), id);
    EXPECT_EQ(FileTables_OpenTextCount(), 31);
    // A full table gives -1 and also reports an error, unlike a missing file, which gives -1 and
    // just a console line. All three text openers tried here run into the same limit, the string
    // opener included, as it takes an id from the same table.
    std::string error = ErrorOf([] { EXPECT_EQ(Real("file_text_open_read", {"in.txt"}), -1); });
    EXPECT_TRUE(Reports(error, "Cannot open another file (maximum exceeded).")) << error;
    error = ErrorOf([] { EXPECT_EQ(Real("file_text_open_write", {"out.txt"}), -1); });
    EXPECT_TRUE(Reports(error, "Cannot open another file (maximum exceeded).")) << error;
    error = ErrorOf([] { EXPECT_EQ(Real("file_text_open_from_string", {"t"}), -1); });
    EXPECT_TRUE(Reports(error, "Cannot open another file (maximum exceeded).")) << error;

    // Binary ids are a table of their own.
    for (int id = 1; id <= 31; ++id) EXPECT_EQ(Real("file_bin_open", {"in.txt", 0}), id);
    error = ErrorOf([] { EXPECT_EQ(Real("file_bin_open", {"in.txt", 0}), -1); });
    EXPECT_TRUE(Reports(error, "Cannot open another file (maximum exceeded).")) << error;

    // A closed id is the lowest free one again.
    ExpectUndefined("file_text_close", {7});
    // Different numbers are freed on purpose. If closing text id 7 also freed binary id 7, the
    // binary open below would return 7 instead of 12.
    ExpectUndefined("file_bin_close", {12});
    EXPECT_EQ(Real("file_text_open_from_string", {"t"}), 7);
    EXPECT_EQ(Real("file_bin_open", {"in.txt", 0}), 12);
}

TEST_F(FileTextBuiltinsTest, OpeningForReadingFindsTheSaveAreaCopyFirst) {
    WriteGame("both.txt", "bundle");
    WriteSave("both.txt", "save");
    WriteGame("game.txt", "bundle only");
    const double both = Real("file_text_open_read", {"both.txt"});
    EXPECT_EQ(Text("file_text_read_string", {both}), "save");
    const double game = Real("file_text_open_read", {"game.txt"});
    EXPECT_EQ(Text("file_text_read_string", {game}), "bundle only");
    // Binary opening follows the same search order: the first byte is the 's' of "save", not the
    // 'b' of "bundle".
    const double bin = Real("file_bin_open", {"both.txt", 0});
    EXPECT_EQ(Real("file_bin_read_byte", {bin}), 's');

    // A missing file: a console line, no error, the id stays free.
    const std::string error = ErrorOf([] { EXPECT_EQ(Real("file_text_open_read", {"missing.txt"}), -1); });
    EXPECT_EQ(error, "");
    EXPECT_NE(debug_.text.find("ERROR!!! :: Failed to open file: missing.txt\n"), std::string::npos) << debug_.text;
    // The id is 3 because both.txt and game.txt hold text ids 1 and 2. The open binary file does
    // not count, and the failed open took nothing. An empty string is still a valid source to
    // open.
    EXPECT_EQ(Real("file_text_open_from_string", {""}), 3);
    // A missing binary file read-only: its own console line.
    EXPECT_EQ(Real("file_bin_open", {"missing.bin", 0}), -1);
    EXPECT_NE(debug_.text.find("Error opening binary file missing.bin\n"), std::string::npos) << debug_.text;
    // Opening with mode 0 must not create the file as a side effect.
    EXPECT_FALSE(Exists(g_root + "missing.bin"));
}

TEST_F(FileTextBuiltinsTest, ReadingLinesWithStringThenReadln) {
    // Trace: read_string takes "ab" and stops in front of the CR, so eoln turns 1. readln then
    // returns just "\r\n", the rest of that line. After "cd" the end of the file counts as the end
    // of a line as well, and further reads give empty strings.
    WriteGame("lines.txt", "ab\r\ncd");
    const double f = Real("file_text_open_read", {"lines.txt"});
    EXPECT_EQ(Real("file_text_eoln", {f}), 0);
    EXPECT_EQ(Text("file_text_read_string", {f}), "ab");
    EXPECT_EQ(Real("file_text_eoln", {f}), 1);
    EXPECT_EQ(Text("file_text_readln", {f}), "\r\n");
    EXPECT_EQ(Real("file_text_eof", {f}), 0);
    EXPECT_EQ(Text("file_text_read_string", {f}), "cd");
    EXPECT_EQ(Real("file_text_eof", {f}), 1);
    EXPECT_EQ(Real("file_text_eoln", {f}), 1);
    EXPECT_EQ(Text("file_text_readln", {f}), "");
    EXPECT_EQ(Text("file_text_read_string", {f}), "");

    // A lone LF ends a line too; readln takes everything through the LF.
    const double g = Real("file_text_open_from_string", {"one\ntwo\r\nthree"});
    EXPECT_EQ(Text("file_text_readln", {g}), "one\n");
    EXPECT_EQ(Text("file_text_readln", {g}), "two\r\n");
    EXPECT_EQ(Text("file_text_readln", {g}), "three");
    EXPECT_EQ(Real("file_text_eof", {g}), 1);
}

TEST_F(FileTextBuiltinsTest, LinesHaveNoLengthLimitAndSkipTheMarkAndByte255) {
    // The odd character deep inside the line shows up pieces that are lost, repeated or joined in
    // the wrong order, which a run of equal letters could hide if the length still matched.
    std::string longLine(5000, 'q');
    longLine[4321] = 'Z';
    WriteGame("long.txt", longLine + "\r\n" + longLine);
    const double f = Real("file_text_open_read", {"long.txt"});
    EXPECT_EQ(Text("file_text_read_string", {f}), longLine);
    EXPECT_EQ(Text("file_text_readln", {f}), "\r\n");
    EXPECT_EQ(Text("file_text_readln", {f}), longLine);

    // The three mark bytes are dropped when a file is opened, but a string source keeps them,
    // since its text is taken as it is.
    const std::string bom = "\xEF\xBB\xBFhead";
    WriteGame("bom.txt", bom);
    const double b = Real("file_text_open_read", {"bom.txt"});
    EXPECT_EQ(Text("file_text_read_string", {b}), "head");
    const double s = Real("file_text_open_from_string", {bom});
    EXPECT_EQ(Text("file_text_readln", {s}), bom);

    // read_string leaves out bytes of value 255; readln keeps them.
    const double ff = Real("file_text_open_from_string", {"a\xFF" "b"});
    EXPECT_EQ(Text("file_text_read_string", {ff}), "ab");
    // The literal is split because a hex escape takes every hex digit that follows: written in one
    // piece, "\xFFb" would be read as a single escape that includes the 'b'. A second source is
    // needed because the first read has used up the other one.
    const double ff2 = Real("file_text_open_from_string", {"a\xFF" "b"});
    EXPECT_EQ(Text("file_text_readln", {ff2}), "a\xFF" "b");
}

TEST_F(FileTextBuiltinsTest, ReadRealSkipsWhiteSpaceAndReadsDecimalNumbers) {
    // Trace: two blanks are skipped before 1.5, and -2e2 is read with its exponent as -200. CR LF
    // counts as white space, so the third read crosses into the next line and stops at the 'x'
    // after 7. The failed fourth read consumes nothing, which is why read_string still finds "x".
    const double f = Real("file_text_open_from_string", {"  1.5 -2e2\r\n7x"});
    EXPECT_EQ(Real("file_text_read_real", {f}), 1.5);
    EXPECT_EQ(Real("file_text_read_real", {f}), -200);
    EXPECT_EQ(Real("file_text_read_real", {f}), 7);
    EXPECT_EQ(Real("file_text_read_real", {f}), 0);  // "x" is no number
    EXPECT_EQ(Text("file_text_read_string", {f}), "x");
}

// Numbers are written and read with a point under a thread's comma locale.
TEST_F(FileTextBuiltinsTest, RealsKeepTheirPointUnderACommaLocale) {
    // The locale object has to live to the end of the test, because the writes and reads further
    // down must run under it too.
    const commalocale::Scope comma;
    if (!comma.Installed()) GTEST_SKIP() << "no comma locale installed";
    // Parsing that followed the locale would get both numbers wrong: it would stop at the point
    // and give 1 for "1.5", and it would take "2,5" as 2.5.
    const double in = Real("file_text_open_from_string", {"1.5 2,5"});
    EXPECT_EQ(Real("file_text_read_real", {in}), 1.5);
    EXPECT_EQ(Real("file_text_read_real", {in}), 2);  // the comma ends the number
    const double f = Real("file_text_open_write", {"point.txt"});
    ExpectUndefined("file_text_write_real", {f, 0.25});
    ExpectUndefined("file_text_close", {f});
    // write_real puts one blank after each number, so numbers written in a row stay apart when
    // they are read back.
    EXPECT_EQ(ReadFile(g_root + "point.txt"), "0.25 ");
    ExpectUndefined("file_open_write", {"legacy.txt"});
    ExpectUndefined("file_write_real", {3.75});
    ExpectUndefined("file_close", {});
    // The legacy writer uses a fixed layout, four decimals right-aligned in ten columns: "3.7500"
    // is six characters, so four blanks come first. The file lies in the game's folder, not in the
    // save area.
    EXPECT_EQ(ReadFile(g_game + "legacy.txt"), "    3.7500");
    ExpectUndefined("file_open_read", {"legacy.txt"});
    EXPECT_EQ(Real("file_read_real", {}), 3.75);
    ExpectUndefined("file_close", {});
}

TEST_F(FileTextBuiltinsTest, WrittenTextReachesTheSaveAreaOnlyAtClose) {
    // Each case is a list of write calls on one open file and the exact bytes expected after
    // closing it. A lone LF is stored as CR LF, while an LF that already follows a CR in the same
    // call is left alone.
    struct Case {
        std::vector<Arg> writes;  // strings are written with write_string, numbers with write_real
        std::string stored;
    } cases[] = {
        {{"a\nb"}, "a\r\nb"},
        {{"a\r\nb"}, "a\r\nb"},
        {{"x", "\ny"}, "x\r\ny"},  // each call on its own: a leading LF always becomes CR LF
        {{0.5}, "0.5 "},
        {{1e20, -3}, "1e+20 -3 "},
        {{""}, ""},
    };
    for (const Case& c : cases) {
        const double f = Real("file_text_open_write", {"sub/out.txt"});
        // The id is 1 in each pass because the close in the pass before freed it.
        ASSERT_EQ(f, 1);
        for (const Arg& w : c.writes)
            ExpectUndefined(w.isString ? "file_text_write_string" : "file_text_write_real", {f, w});
        // The text is held in memory until the close, so neither the file nor its content may be
        // visible yet.
        EXPECT_FALSE(Exists(g_root + "sub/out.txt")) << c.stored;
        ExpectUndefined("file_text_close", {f});
        EXPECT_EQ(ReadFile(g_root + "sub/out.txt"), c.stored);
        // Removing the file makes the check before the close meaningful in the next pass. It also
        // proves that the file exists after closing even when the text written was empty, since
        // unlink fails on a missing file.
        ASSERT_EQ(::unlink((g_root + "sub/out.txt").c_str()), 0);
    }
    const double f = Real("file_text_open_write", {"ln.txt"});
    ExpectUndefined("file_text_write_string", {f, "one"});
    ExpectUndefined("file_text_writeln", {f});
    ExpectUndefined("file_text_write_string", {f, "two"});
    ExpectUndefined("file_text_close", {f});
    // Closing adds no line end: the last line stays without one unless writeln is called.
    EXPECT_EQ(ReadFile(g_root + "ln.txt"), "one\r\ntwo");
    EXPECT_FALSE(Exists(g_game + "ln.txt"));

    // Writing a file replaces what the save area held, leaving the bundle alone.
    WriteGame("ln.txt", "bundle");
    const double again = Real("file_text_open_write", {"ln.txt"});
    ExpectUndefined("file_text_write_string", {again, "new"});
    ExpectUndefined("file_text_close", {again});
    EXPECT_EQ(ReadFile(g_root + "ln.txt"), "new");
    EXPECT_EQ(ReadFile(g_game + "ln.txt"), "bundle");
}

TEST_F(FileTextBuiltinsTest, AppendingExtendsTheSaveAreaCopy) {
    WriteSave("log.txt", "first\r\n");
    // Existing content is kept byte for byte, and the new text follows directly, so "second"
    // starts a line just because the stored text already ended in CR LF.
    double f = Real("file_text_open_append", {"log.txt"});
    ExpectUndefined("file_text_write_string", {f, "second"});
    ExpectUndefined("file_text_close", {f});
    EXPECT_EQ(ReadFile(g_root + "log.txt"), "first\r\nsecond");

    // A bundle-only file is copied into the save area and extended there.
    WriteGame("notes.txt", "from game");
    f = Real("file_text_open_append", {"notes.txt"});
    ExpectUndefined("file_text_write_string", {f, "+more"});
    ExpectUndefined("file_text_close", {f});
    // The append must start from the bundle's content. Starting empty would leave "+more" alone in
    // a save copy that then hides the bundle's file from later reads.
    EXPECT_EQ(ReadFile(g_root + "notes.txt"), "from game+more");
    EXPECT_EQ(ReadFile(g_game + "notes.txt"), "from game");

    // A missing file starts empty.
    f = Real("file_text_open_append", {"new.txt"});
    ExpectUndefined("file_text_write_string", {f, "n"});
    ExpectUndefined("file_text_close", {f});
    EXPECT_EQ(ReadFile(g_root + "new.txt"), "n");

    // A name outside both areas cannot be opened.
    EXPECT_EQ(Real("file_text_open_write", {"/proc/outside/x.txt"}), -1);
    // procfs lets no folder be created in it, so this open fails. The check stops before the name,
    // leaving open how the path is printed.
    EXPECT_NE(debug_.text.find("ERROR!!! :: Failed to open file: "), std::string::npos) << debug_.text;
}

TEST_F(FileTextBuiltinsTest, WrongUseReportsTheTextsAndGivesTheDefaults) {
    // These three stay open through the whole table below, which uses their ids. Text ids 1 and 2
    // are taken but binary id 2 is free, so the binary rows with 2 also show that the tables are
    // separate.
    const double reading = Real("file_text_open_from_string", {"r"});  // 1
    const double writing = Real("file_text_open_write", {"w.txt"});      // 2
    const double bin = Real("file_bin_open", {"b.bin", 1});               // 1
    ASSERT_EQ(reading, 1);
    ASSERT_EQ(writing, 2);
    ASSERT_EQ(bin, 1);
    // The ids cover the kinds of wrong use: open for the other direction, 0, negative, free but in
    // range (5, 9, 20), and past the end (32). file_text_close tells the last two apart: 20 passes
    // silently, 32 is an error.
    struct Case {
        const char* name;
        std::vector<Arg> args;
        const char* error;  // nullptr: none
    } cases[] = {
        {"file_text_read_string", {writing}, "File is not opened for reading."},
        {"file_text_readln", {0}, "File is not opened for reading."},
        {"file_text_read_real", {32}, "File is not opened for reading."},
        {"file_text_eof", {5}, "File is not opened for reading."},
        {"file_text_eoln", {-1}, "File is not opened for reading."},
        {"file_text_write_string", {reading, "x"}, "File not opened for writing."},
        {"file_text_write_real", {9, 1}, "File not opened for writing."},
        {"file_text_writeln", {0}, "File not opened for writing."},
        {"file_text_close", {0}, "Trying to close text file that has not been opened."},
        {"file_text_close", {32}, "Trying to close text file that has not been opened."},
        {"file_text_close", {20}, nullptr},  // free and in range: silently free
        {"file_bin_rewrite", {2}, "Trying to rewrite unopened file."},
        {"file_bin_close", {0}, "Trying to close unopened file."},
        {"file_bin_position", {32}, "File is not opened."},
        {"file_bin_size", {2}, "File is not opened."},
        {"file_bin_seek", {2, 0}, "File is not opened."},
        {"file_bin_write_byte", {-3, 1}, "File is not opened."},
        {"file_read_string", {}, "File not opened for reading."},
        {"file_readln", {}, "File not opened for reading."},
        {"file_read_real", {}, "File not opened for reading."},
        {"file_eof", {}, "File is not opened for reading."},
        {"file_write_string", {"x"}, "File not opened for writing."},
        {"file_write_real", {1}, "File not opened for writing."},
        {"file_writeln", {}, "File not opened for writing."},
    };
    for (const Case& c : cases) {
        // With a wrong id even the reading calls return undefined, not an empty string or 0.
        // file_bin_read_byte is the exception and is checked after the loop, because it returns 0.
        const std::string error = ErrorOf([&] { ExpectUndefined(c.name, c.args); });
        if (c.error) {
            EXPECT_TRUE(Reports(error, c.error)) << c.name << ": " << error;
        } else {
            EXPECT_EQ(error, "") << c.name;
        }
    }
    std::string error = ErrorOf([] { EXPECT_EQ(Real("file_bin_read_byte", {4}), 0); });
    EXPECT_TRUE(Reports(error, "File is not opened.")) << error;
    // All the errors so far are ordinary ones; the argument error below is the kind that lands in
    // fatalErrors.
    EXPECT_TRUE(fatalErrors.empty());

    // An id that is no number raises the argument error (which ends the run);
    // the call then goes on with id 0, which is never open.
    EXPECT_EQ(Real("file_bin_read_byte", {"one"}), 0);
    ASSERT_EQ(fatalErrors.size(), 1u);
    EXPECT_NE(fatalErrors[0].find("incorrect type"), std::string::npos) << fatalErrors[0];
    fatalErrors.clear();
    ExpectUndefined("file_text_close", {"one"});
    EXPECT_EQ(fatalErrors.size(), 1u);
    // The two are the files opened at the top as reading and writing. A failed conversion to id 0
    // must not close either of them.
    EXPECT_EQ(FileTables_OpenTextCount(), 2) << "nothing was closed";
    fatalErrors.clear();
    Error_ResetState();
    // A number as a name is its text.
    const double numbered = Real("file_text_open_write", {5});
    ExpectUndefined("file_text_close", {numbered});
    EXPECT_TRUE(Exists(g_root + "5"));

    // The string opener takes only a string value.
    error = ErrorOf([] { EXPECT_EQ(Real("file_text_open_from_string", {5}), -1); });
    EXPECT_EQ(error, "");
    EXPECT_NE(debug_.text.find("ERROR!!! :: wrong type for filename\n"), std::string::npos) << debug_.text;
    // The file named "5" was closed again and the refused open took no id, so the count is back at
    // two.
    EXPECT_EQ(FileTables_OpenTextCount(), 2);
}

TEST_F(FileTextBuiltinsTest, BinaryFilesByMode) {
    // The length is passed explicitly here and in the comparisons below, because a string built
    // from a plain literal would end at its first zero byte.
    WriteSave("data.bin", std::string("\x01\x02\x03", 3));

    // Mode 0: reads; writes are ignored without a word; nothing is saved.
    const double r = Real("file_bin_open", {"data.bin", 0});
    // The ignored write must also leave the position alone: the first read below still gives byte
    // 1 from the start.
    std::string error = ErrorOf([&] { ExpectUndefined("file_bin_write_byte", {r, 9}); });
    EXPECT_EQ(error, "");
    EXPECT_EQ(Real("file_bin_size", {r}), 3);
    EXPECT_EQ(Real("file_bin_read_byte", {r}), 1);
    EXPECT_EQ(Real("file_bin_position", {r}), 1);
    ExpectUndefined("file_bin_seek", {r, 2});
    EXPECT_EQ(Real("file_bin_read_byte", {r}), 3);
    // At the end the result is 0, which is also a valid byte value, so the reported error is what
    // tells the two apart.
    error = ErrorOf([&] { EXPECT_EQ(Real("file_bin_read_byte", {r}), 0); });
    EXPECT_TRUE(Reports(error, "Error reading byte.")) << error;
    ExpectUndefined("file_bin_close", {r});
    EXPECT_EQ(ReadFile(g_root + "data.bin"), std::string("\x01\x02\x03", 3));

    // Mode 1: empty, write only; the low 8 bits of a value.
    const double w = Real("file_bin_open", {"dir/new.bin", 1});
    // 300 is 256 + 44, so 0x2C is stored; -1 has all its low bits set and gives 0xFF. Nothing is
    // clamped or refused.
    ExpectUndefined("file_bin_write_byte", {w, 300});
    ExpectUndefined("file_bin_write_byte", {w, -1});
    error = ErrorOf([&] { EXPECT_EQ(Real("file_bin_read_byte", {w}), 0); });
    EXPECT_TRUE(Reports(error, "Error reading byte.")) << error;
    EXPECT_EQ(Real("file_bin_size", {w}), 2);
    EXPECT_EQ(Real("file_bin_position", {w}), 2) << "the size leaves the position";
    EXPECT_FALSE(Exists(g_root + "dir/new.bin"));
    ExpectUndefined("file_bin_close", {w});
    EXPECT_EQ(ReadFile(g_root + "dir/new.bin"), "\x2C\xFF");

    // Mode 2 keeps the content: no writes leave it as it was; a write replaces in place.
    double rw = Real("file_bin_open", {"data.bin", 2});
    ExpectUndefined("file_bin_close", {rw});
    EXPECT_EQ(ReadFile(g_root + "data.bin"), std::string("\x01\x02\x03", 3));
    rw = Real("file_bin_open", {"data.bin", 2});
    // Trace from 01 02 03: the write at 1 gives 01 41 03 and moves on to 2, where the read returns
    // 3. The seek to 5 goes past the end, and the write there fills positions 3 and 4 with zeros,
    // so six bytes are stored.
    ExpectUndefined("file_bin_seek", {rw, 1});
    ExpectUndefined("file_bin_write_byte", {rw, 0x41});
    EXPECT_EQ(Real("file_bin_read_byte", {rw}), 3);
    ExpectUndefined("file_bin_seek", {rw, 5});
    ExpectUndefined("file_bin_write_byte", {rw, 0x42});
    ExpectUndefined("file_bin_close", {rw});
    EXPECT_EQ(ReadFile(g_root + "data.bin"), std::string("\x01\x41\x03\x00\x00\x42", 6));

    // Rewrite writes what the file held, then starts it empty in mode 1.
    rw = Real("file_bin_open", {"data.bin", 2});
    ExpectUndefined("file_bin_seek", {rw, 0});
    ExpectUndefined("file_bin_write_byte", {rw, 7});
    ExpectUndefined("file_bin_rewrite", {rw});
    // The bytes are on disk before any close, so rewrite itself saves them. The id stays valid and
    // the handle goes on with size 0.
    EXPECT_EQ(ReadFile(g_root + "data.bin"), std::string("\x07\x41\x03\x00\x00\x42", 6));
    EXPECT_EQ(Real("file_bin_size", {rw}), 0);
    error = ErrorOf([&] { EXPECT_EQ(Real("file_bin_read_byte", {rw}), 0); });
    EXPECT_TRUE(Reports(error, "Error reading byte.")) << error;
    ExpectUndefined("file_bin_write_byte", {rw, 8});
    ExpectUndefined("file_bin_close", {rw});
    // The close replaces the whole file: one byte remains of the earlier six.
    EXPECT_EQ(ReadFile(g_root + "data.bin"), "\x08");

    // A name in neither place opens in the save area for writing.
    const double fresh = Real("file_bin_open", {"fresh.bin", 2});
    ExpectUndefined("file_bin_write_byte", {fresh, 1});
    ExpectUndefined("file_bin_close", {fresh});
    EXPECT_EQ(ReadFile(g_root + "fresh.bin"), "\x01");
}

TEST_F(FileTextBuiltinsTest, TheLegacyFileIsATextStreamOnTheNameAsGiven) {
    ExpectUndefined("file_open_write", {"legacy.txt"});
    ExpectUndefined("file_write_string", {"one\ntwo"});
    ExpectUndefined("file_writeln", {});
    ExpectUndefined("file_write_real", {3.14159});
    ExpectUndefined("file_writeln", {});
    ExpectUndefined("file_close", {});
    // The legacy writer also turns a lone LF into CR LF, and 3.14159 is rounded to four decimals
    // and padded to ten columns.
    EXPECT_EQ(ReadFile(g_game + "legacy.txt"), "one\r\ntwo\r\n    3.1416\r\n");
    EXPECT_FALSE(Exists(g_root + "legacy.txt"));

    ExpectUndefined("file_open_append", {"legacy.txt"});
    ExpectUndefined("file_write_string", {"end"});
    ExpectUndefined("file_close", {});

    ExpectUndefined("file_open_read", {"legacy.txt"});
    // Unlike file_text_read_string, this call also takes the line end, so the readln after it
    // starts at "two". CR LF comes back as a plain LF.
    EXPECT_EQ(Text("file_read_string", {}), "one");
    EXPECT_EQ(Text("file_readln", {}), "two\n");
    // read_real skips the padding and stops right after the number. The line end is still there,
    // so the next readln returns just "\n".
    EXPECT_EQ(Real("file_read_real", {}), 3.1416);
    EXPECT_EQ(Text("file_readln", {}), "\n");
    EXPECT_EQ(Real("file_eof", {}), 0);
    EXPECT_EQ(Text("file_read_string", {}), "end");
    EXPECT_EQ(Real("file_eof", {}), 1);
    EXPECT_EQ(Text("file_readln", {}), "");
    ExpectUndefined("file_close", {});

    // Long lines come in pieces of 1024 characters.
    std::ofstream(g_game + "long.txt", std::ios::binary) << std::string(1500, 'k') << "\n";
    ExpectUndefined("file_open_read", {"long.txt"});
    EXPECT_EQ(Text("file_readln", {}), std::string(1024, 'k'));
    // 1500 - 1024 leaves 476 characters. The LF comes with the last piece alone, so a caller can
    // tell an unfinished line by its missing LF.
    EXPECT_EQ(Text("file_readln", {}), std::string(476, 'k') + "\n");

    // A missing file leaves nothing open and says nothing; opening closes the last file.
    std::string error = ErrorOf([] { ExpectUndefined("file_open_read", {"missing.txt"}); });
    EXPECT_EQ(error, "");
    // long.txt was still open before the failed open. The error here shows that it was closed and
    // that reads do not go on with the old stream.
    error = ErrorOf([] { ExpectUndefined("file_read_string", {}); });
    EXPECT_TRUE(Reports(error, "File not opened for reading.")) << error;

    // A stream that cannot be opened says so and leaves nothing open.
    error = ErrorOf([] { ExpectUndefined("file_open_write", {"no/such/folder/x.txt"}); });
    // The legacy openers do not create missing folders, whereas file_text_open_write accepts
    // "sub/out.txt" and has the folder in place after the close.
    EXPECT_TRUE(Reports(error, "Error opening file for writing.")) << error;
    error = ErrorOf([] { ExpectUndefined("file_open_append", {"no/such/folder/x.txt"}); });
    EXPECT_TRUE(Reports(error, "Error opening file for appending.")) << error;
    error = ErrorOf([] { ExpectUndefined("file_write_string", {"x"}); });
    EXPECT_TRUE(Reports(error, "File not opened for writing.")) << error;
}

TEST_F(FileTextBuiltinsTest, ShutDownWritesBinaryFilesAndDropsUnclosedTextFiles) {
    // One unclosed file of each kind is left for the shut-down, which treats them differently:
    // held text is dropped, held binary data is written, and the legacy stream keeps what was
    // written to it.
    const double text = Real("file_text_open_write", {"unclosed.txt"});
    ExpectUndefined("file_text_write_string", {text, "lost"});
    const double bin = Real("file_bin_open", {"kept.bin", 1});
    ExpectUndefined("file_bin_write_byte", {bin, 65});
    ExpectUndefined("file_open_write", {"legacy.txt"});
    ExpectUndefined("file_write_string", {"stream"});

    FileModule_Shutdown();
    EXPECT_EQ(ReadFile(g_root + "kept.bin"), "A");
    EXPECT_FALSE(Exists(g_root + "unclosed.txt"));
    EXPECT_EQ(ReadFile(g_game + "legacy.txt"), "stream");
    EXPECT_EQ(FileTables_OpenTextCount(), 0);
    EXPECT_EQ(FileTables_OpenBinaryCount(), 0);

    // Start-up empties the tables without writing anything.
    const double again = Real("file_bin_open", {"never.bin", 1});
    // Getting id 1 shows that the shut-down freed the slot and that the tables can be used again
    // afterwards.
    EXPECT_EQ(again, 1);
    ExpectUndefined("file_bin_write_byte", {again, 66});
    FileTables_Empty();
    EXPECT_FALSE(Exists(g_root + "never.bin"));
    // The id is 1 once more, so emptying released the slot as well as the unsaved byte.
    EXPECT_EQ(Real("file_bin_open", {"never.bin", 1}), 1);
}

}  // namespace test_file_text_builtins
