// The ini built-ins on real files: a save area and a game folder under a fresh
// folder, the current file opened, read, changed, flushed and closed, the
// texts on disk byte for byte, the errors with no file open, the numbers in
// the "C" locale and the direct entry points of compiled code.
#include "engine/builtins/IniBuiltins.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <sys/stat.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/builtins/FileBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/io/IniFile.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/io/FileTestSupport.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace test_ini_builtins {

using builtincall::Arg;
using builtincall::Call;
using builtincall::ExpectUndefined;
using builtincall::Real;
using builtincall::Text;

// Both roots are statics because the path sources are plain functions without access to the
// fixture. SetUp fills them and TearDown clears them.
std::string& SaveRoot() {
    static std::string root;
    return root;
}
std::string& GameFolder() {
    static std::string folder;
    return folder;
}
// The returned pointers lead into the static strings and hold only until those are changed.
const char* SaveRootText() { return SaveRoot().c_str(); }
const char* GameFolderText() { return GameFolder().c_str(); }

// The last error report holds the message.
::testing::AssertionResult Reported(const std::string& message) {
    // The text counts only when an error is flagged and a text is there; otherwise the report is
    // taken as empty. The message may stand anywhere in the report, since a report can hold more
    // than the message. On failure the whole report is shown.
    const char* text = error_last.GetStringText();
    const std::string report = error_occurred && text ? text : "";
    if (report.find(message) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the last report is \"" << report << "\"";
}

// Closes the current file; its text.
std::string Close() { return Text("ini_close", {}); }

// Binary mode keeps line ends exactly as given, which the byte for byte comparisons need. The
// stream closes on return, so the file is complete before the test goes on.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

// Gives each test its own save and game folder side by side, so a check can tell which of the two
// was read or written.
class IniBuiltinsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        ASSERT_TRUE(folder_.Made());
        // Both roots end in a slash because the helpers and tests append file names to them
        // directly.
        SaveRoot() = folder_.Path() + "/save/";
        GameFolder() = folder_.Path() + "/game/";
        ASSERT_EQ(::mkdir(SaveRoot().c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(GameFolder().c_str(), 0755), 0);
        LoadSavePathSources sources;
        sources.gameDirectory = GameFolderText;
        sources.saveRoot = SaveRootText;
        oldSources_ = LoadSave_SetPathSources(sources);
        // IniFile gets its text through this reader, which looks in the save area and then in the
        // game folder. TearDown takes it out again.
        IniFile::SetTextReader(Ini_ReadMappedText);
        // These globals are changed for the test or can be changed by an error report, so their
        // old values are kept for TearDown.
        savedHeadless_ = g_Headless;
        savedExit_ = g_ExitCode;
        g_Headless = true;
        Error_ResetState();
        // Emptying the table first makes the ini rows start at index 0, as the row test expects.
        Function_FreeTable();
        FileRows_Ini();
    }
    void TearDown() override {
        // Comes first: a file a test left open and changed is thrown away while the paths still
        // lead to the test's folders, so it cannot be saved anywhere later.
        Ini_DropUnsaved();
        Function_FreeTable();
        Error_ResetState();
        g_ExitCode = savedExit_;
        g_Headless = savedHeadless_;
        IniFile::SetTextReader(nullptr);
        LoadSave_SetPathSources(oldSources_);
        SaveRoot().clear();
        GameFolder().clear();
    }

    std::string Saved(const std::string& name) const { return filetest::ReadFile(SaveRoot() + name); }
    bool InSaveArea(const std::string& name) const { return filetest::Exists(SaveRoot() + name); }

    runnertest::ConsoleCapture console_;  // error lines stay out of the test log
    filetest::TempFolder folder_{"ini_builtins"};
    LoadSavePathSources oldSources_;
    bool savedHeadless_ = false;
    int32_t savedExit_ = 0;
};

TEST_F(IniBuiltinsTest, TheRowsComeInTheirOrderWithTheirCounts) {
    static const builtincall::Row kRows[] = {
        {"ini_open", 1},          {"ini_open_from_string", 1}, {"ini_close", 0},
        {"ini_read_string", 3},   {"ini_read_real", 3},        {"ini_write_string", 3},
        {"ini_write_real", 3},    {"ini_key_exists", 2},       {"ini_section_exists", 1},
        {"ini_key_delete", 2},    {"ini_section_delete", 1},
    };
    builtincall::ExpectRegisteredRows(kRows);
    const char* after = nullptr;
    // Index 11 is one past the last expected row, so an additional row would show its name here.
    Function_GetEntry(static_cast<int>(std::size(kRows)), &after, nullptr, nullptr);
    EXPECT_EQ(after, nullptr);  // nothing else
}

TEST_F(IniBuiltinsTest, AFileFoundNowhereGivesDefaultsAndIsSavedOnCloseAfterAChange) {
    ExpectUndefined("ini_open", {"gamedata.sav"});
    EXPECT_TRUE(Ini_IsOpen());
    // The file exists in neither folder, which is no error: it opens as an empty file and each
    // read gives back the default passed to it.
    EXPECT_EQ(Real("ini_read_real", {"save", "level", 7}), 7.0);
    EXPECT_EQ(Text("ini_read_string", {"save", "name", "nobody"}), "nobody");
    // The two reads before did not create the section they asked for.
    EXPECT_EQ(Real("ini_section_exists", {"save"}), 0.0);
    ExpectUndefined("ini_write_string", {"save", "name", "Ann"});
    EXPECT_FALSE(InSaveArea("gamedata.sav"));  // nothing reaches the disk before the close

    // The saved form puts each value in double quotes and ends each line with a carriage return
    // and a line feed. The close returns the same text that it writes.
    const std::string expected = "[save]\r\nname=\"Ann\"\r\n";
    EXPECT_EQ(Text("ini_close", {}), expected);
    EXPECT_FALSE(Ini_IsOpen());
    EXPECT_EQ(Saved("gamedata.sav"), expected);
    EXPECT_FALSE(filetest::Exists(GameFolder() + "gamedata.sav"));  // the game's folder is never written
    EXPECT_FALSE(error_occurred);
}

TEST_F(IniBuiltinsTest, AMissingOrEmptyNameLeavesTheOpenFileOpenAndUnsaved) {
    ExpectUndefined("ini_open", {"a.ini"});
    ExpectUndefined("ini_write_string", {"s", "k", "v"});
    // An empty name must be refused before the current file is touched. If it were not, the open
    // would save a.ini and replace it, and both checks below would fail.
    ExpectUndefined("ini_open", {""});
    ExpectUndefined("ini_open", {});  // no argument at all
    ASSERT_TRUE(Ini_IsOpen());
    EXPECT_FALSE(InSaveArea("a.ini"));
    EXPECT_EQ(Text("ini_read_string", {"s", "k", ""}), "v");
    EXPECT_EQ(Text("ini_close", {}), "[s]\r\nk=\"v\"\r\n");
    EXPECT_EQ(Saved("a.ini"), "[s]\r\nk=\"v\"\r\n");
}

TEST_F(IniBuiltinsTest, ClosingAFileThatWasOnlyReadReturnsItsTextAndLeavesTheDiskAlone) {
    // Written with bare line feeds and without quotes, unlike what a save produces, so any rewrite
    // of the file would change its bytes.
    const std::string original = "[A]\nx=1\n[B]\ny=2\n";
    WriteFile(SaveRoot() + "cfg.ini", original);
    WriteFile(GameFolder() + "game.ini", original);
    for (const char* name : {"cfg.ini", "game.ini"}) {
        SCOPED_TRACE(name);
        ExpectUndefined("ini_open", {name});
        EXPECT_EQ(Text("ini_read_string", {"A", "x", ""}), "1");
        EXPECT_EQ(Real("ini_key_exists", {"B", "y"}), 1.0);
        // The returned text is built from the loaded sections and not copied from the disk: values
        // are quoted, line ends are changed and the last section comes first. None of it is
        // written, because nothing was changed.
        EXPECT_EQ(Text("ini_close", {}), "[B]\r\ny=\"2\"\r\n[A]\r\nx=\"1\"\r\n");
    }
    EXPECT_EQ(Saved("cfg.ini"), original);
    EXPECT_EQ(filetest::ReadFile(GameFolder() + "game.ini"), original);
    // Reading a file of the game folder does not leave a copy in the save area either.
    EXPECT_FALSE(InSaveArea("game.ini"));
}

TEST_F(IniBuiltinsTest, TheSaveAreaIsReadBeforeTheGameFolder) {
    WriteFile(SaveRoot() + "opts.ini", "[o]\nfrom=save\n");
    WriteFile(GameFolder() + "opts.ini", "[o]\nfrom=game\n");
    WriteFile(GameFolder() + "only.ini", "[o]\nfrom=game\n");
    ExpectUndefined("ini_open", {"opts.ini"});
    EXPECT_EQ(Text("ini_read_string", {"o", "from", ""}), "save");
    ExpectUndefined("ini_open", {"only.ini"});
    EXPECT_EQ(Text("ini_read_string", {"o", "from", ""}), "game");
    // A change to the game's file lands in the save area, which is read from then on.
    ExpectUndefined("ini_write_string", {"o", "from", "changed"});
    // Opening the same name again first saves the changed file, which goes to the save area. The
    // read that follows finds that copy before the one in the game folder.
    ExpectUndefined("ini_open", {"only.ini"});
    EXPECT_EQ(Text("ini_read_string", {"o", "from", ""}), "changed");
    EXPECT_EQ(filetest::ReadFile(GameFolder() + "only.ini"), "[o]\nfrom=game\n");
}

TEST_F(IniBuiltinsTest, AFileOutsideTheGamesAreasIsNeitherReadNorWritten) {
    // Lies in the test's folder but in neither save/ nor game/, so it belongs to no area the game
    // may use.
    const std::string outside = folder_.Path() + "/outside.ini";
    WriteFile(outside, "[secret]\nk=1\n");
    ExpectUndefined("ini_open", {outside});
    EXPECT_EQ(Real("ini_section_exists", {"secret"}), 0.0);
    // The change is accepted in memory and the close returns its text, yet the file on disk keeps
    // its old bytes.
    ExpectUndefined("ini_write_string", {"secret", "k", "2"});
    EXPECT_EQ(Close(), "[secret]\r\nk=\"2\"\r\n");
    EXPECT_EQ(filetest::ReadFile(outside), "[secret]\nk=1\n");
    EXPECT_NE(console_.debug.text.find("Error! not allowing file operation with filename '" + outside + "'."),
              std::string::npos)
        << console_.debug.text;
}

TEST_F(IniBuiltinsTest, OpeningAnotherFileSavesTheChangedOneFirst) {
    ExpectUndefined("ini_open", {"first.ini"});
    ExpectUndefined("ini_write_real", {"n", "v", 1});
    // No close is called here: the open itself saves first.ini, because it was changed.
    ExpectUndefined("ini_open", {"second.ini"});
    EXPECT_EQ(Saved("first.ini"), "[n]\r\nv=\"1.000000\"\r\n");
    ExpectUndefined("ini_open_from_string", {"[t]\nk=1\n"});
    EXPECT_FALSE(InSaveArea("second.ini"));  // unchanged: not written
    EXPECT_EQ(Text("ini_read_string", {"t", "k", ""}), "1");
}

TEST_F(IniBuiltinsTest, AFileFromATextIsNeverSaved) {
    ExpectUndefined("ini_open_from_string", {"[a]\nk=1\n"});
    ExpectUndefined("ini_write_string", {"a", "k", "2"});
    // The flush command that writes a named file at once has no effect on a file made from a text,
    // as there is no name to write it to.
    ExpectUndefined("ini_write_string", {"SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"});
    EXPECT_EQ(Text("ini_close", {}), "[a]\r\nk=\"2\"\r\n");
    // Checks the whole save area and not one name, so a file written under an unexpected name
    // would be noticed too.
    EXPECT_TRUE(std::filesystem::is_empty(SaveRoot()));
    // A missing text counts as empty.
    ExpectUndefined("ini_open_from_string", {});
    EXPECT_EQ(Text("ini_close", {}), "");
    EXPECT_FALSE(error_occurred);
}

TEST_F(IniBuiltinsTest, NumbersAreWrittenWithSixDecimalsInTexts) {
    struct Case {
        double value;
        const char* text;
    };
    // 0.1234567 is rounded to 0.123457, 1e-7 is lost altogether, and negative zero keeps its sign.
    static const Case kCases[] = {
        {3, "3.000000"},         {-0.5, "-0.500000"}, {0.1234567, "0.123457"},
        {1e-7, "0.000000"},      {-0.0, "-0.000000"}, {123456789.25, "123456789.250000"},
    };
    ExpectUndefined("ini_open", {"n.ini"});
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        ExpectUndefined("ini_write_real", {"n", "k", c.value});
        EXPECT_EQ(Text("ini_read_string", {"n", "k", ""}), c.text);
        // Compared with the number the stored text stands for, not with the one written, since six
        // decimals lose the rest: 0.1234567 comes back as 0.123457. The default of 99 would show
        // that the key was not found.
        EXPECT_EQ(Real("ini_read_real", {"n", "k", 99}), std::strtod(c.text, nullptr));
    }
    // Far beyond any fixed small text: every integer digit is kept.
    for (const double big : {1e248, -1e300, DBL_MAX}) {
        // DBL_MAX needs 316 characters in this form and -1e300 needs 309 with its sign, so 400
        // leaves room for the end of the text.
        char expected[400];
        std::snprintf(expected, sizeof expected, "%f", big);
        ExpectUndefined("ini_write_real", {"n", "big", big});
        const std::string text = Text("ini_read_string", {"n", "big", ""});
        EXPECT_EQ(text, expected);
        // With all integer digits kept, reading the text gives back exactly the number that was
        // written.
        EXPECT_EQ(Real("ini_read_real", {"n", "big", 0}), big);
    }
    char text[kIniRealTextSize];
    EXPECT_EQ(Ini_FormatReal(DBL_MAX, text), 316u);  // 309 digits, the point and six decimals
}

TEST_F(IniBuiltinsTest, ReadingANumberTakesWhatAtofTakes) {
    struct Case {
        const char* stored;
        double value;
    };
    // Reading skips leading spaces and stops at the first character that does not fit: "1,5" gives
    // 1 and "+7 8" gives 7. A text with no number gives 0 and not the default of 99, because the
    // key does exist.
    static const Case kCases[] = {
        {"12.5", 12.5}, {"  12.5abc", 12.5}, {"abc", 0.0},  {"-3e2", -300.0},
        {".5", 0.5},    {"0x10", 16.0},      {"1,5", 1.0},  {"+7 8", 7.0},
    };
    std::string text = "[n]\n";
    // Puts the cases under the keys k0 to k7 of one section. The quotes keep the leading spaces of
    // "  12.5abc" as part of the value.
    for (size_t i = 0; i < std::size(kCases); ++i)
        text += "k" + std::to_string(i) + "=\"" + kCases[i].stored + "\"\n";
    ExpectUndefined("ini_open_from_string", {text});
    for (size_t i = 0; i < std::size(kCases); ++i) {
        SCOPED_TRACE(kCases[i].stored);
        EXPECT_EQ(Real("ini_read_real", {"n", "k" + std::to_string(i), 99}), kCases[i].value);
    }
    // A default that is a text of a number is taken as that number.
    EXPECT_EQ(Real("ini_read_real", {"n", "missing", "42"}), 42.0);
}

TEST_F(IniBuiltinsTest, NumbersStayInTheCLocaleUnderACommaLocale) {
    // Under this locale the C library's own conversions expect a comma: "2.25" would be read as 2
    // and 1.5 written as "1,500000". A null result means the system lacks the locale, and the test
    // is skipped.
    const locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    if (!comma) GTEST_SKIP() << "no comma-decimal locale installed";
    // Changes the locale of this thread only. Both results are collected first and checked after
    // the old locale is back.
    const locale_t previous = uselocale(comma);
    ExpectUndefined("ini_open_from_string", {"[n]\nk=2.25\n"});
    const double read = Real("ini_read_real", {"n", "k", 0});
    ExpectUndefined("ini_write_real", {"n", "w", 1.5});
    const std::string written = Text("ini_read_string", {"n", "w", ""});
    // The old locale has to be restored before the other is freed, because a locale still in use
    // must not be freed.
    uselocale(previous);
    freelocale(comma);
    EXPECT_EQ(read, 2.25);
    EXPECT_EQ(written, "1.500000");
}

TEST_F(IniBuiltinsTest, AMissingKeysDefaultComesBackAsText) {
    ExpectUndefined("ini_open_from_string", {"[s]\nk=v\n"});
    // The default takes the usual text form of a number, "3" or "2.50", and not the six decimals
    // that ini_write_real stores.
    EXPECT_EQ(Text("ini_read_string", {"s", "missing", 3}), "3");
    EXPECT_EQ(Text("ini_read_string", {"s", "missing", 2.5}), "2.50");
    EXPECT_EQ(Text("ini_read_string", {"s", "missing", "text"}), "text");
    EXPECT_EQ(Text("ini_read_string", {"s", "k", 3}), "v");
    // Section and key given as numbers are their texts.
    ExpectUndefined("ini_write_string", {1, 2, "numbers"});
    EXPECT_EQ(Text("ini_read_string", {"1", "2", ""}), "numbers");
}

TEST_F(IniBuiltinsTest, NamesDifferingOnlyInLetterCaseAreDifferentKeys) {
    ExpectUndefined("ini_open", {"case.ini"});
    ExpectUndefined("ini_write_string", {"S", "Key", "upper"});
    ExpectUndefined("ini_write_string", {"S", "key", "lower"});
    ExpectUndefined("ini_write_string", {"s", "key", "other section"});
    EXPECT_EQ(Text("ini_read_string", {"S", "Key", ""}), "upper");
    EXPECT_EQ(Text("ini_read_string", {"S", "key", ""}), "lower");
    EXPECT_EQ(Text("ini_read_string", {"s", "key", ""}), "other section");
    // A third spelling is not matched to either of the two stored keys.
    EXPECT_EQ(Real("ini_key_exists", {"S", "KEY"}), 0.0);
    EXPECT_EQ(Real("ini_section_exists", {"s"}), 1.0);
    // What was added last comes first: section "s" before "S", and within "S" the key "key" before
    // "Key".
    EXPECT_EQ(Text("ini_close", {}), "[s]\r\nkey=\"other section\"\r\n[S]\r\nkey=\"lower\"\r\nKey=\"upper\"\r\n");
}

TEST_F(IniBuiltinsTest, EveryChangeAndSaveReversesTheOrderOfSectionsAndKeys) {
    WriteFile(SaveRoot() + "two.ini", "[A]\r\na1=\"1\"\r\na2=\"2\"\r\n[B]\r\nb=\"3\"\r\n");
    ExpectUndefined("ini_open", {"two.ini"});
    // The file has A with a1, a2 and then B. One load and save turns this into B and then A with
    // a2, a1; the second round below turns it back to the first order.
    ExpectUndefined("ini_write_string", {"B", "b", "4"});
    Close();  // the file is what counts here
    EXPECT_EQ(Saved("two.ini"), "[B]\r\nb=\"4\"\r\n[A]\r\na2=\"2\"\r\na1=\"1\"\r\n");
    ExpectUndefined("ini_open", {"two.ini"});
    // Writing an equal value is enough to have the file saved. If it were not, the second reversal
    // would never reach the disk.
    ExpectUndefined("ini_write_string", {"A", "a1", "1"});  // the same value still counts as a change
    Close();
    EXPECT_EQ(Saved("two.ini"), "[A]\r\na1=\"1\"\r\na2=\"2\"\r\n[B]\r\nb=\"4\"\r\n");
}

TEST_F(IniBuiltinsTest, TheFlushCommandWritesTheFileAndKeepsItOpen) {
    ExpectUndefined("ini_open", {"flush.ini"});
    ExpectUndefined("ini_write_string", {"s", "k", "1"});
    // This section and key are a command and not data: the file is written at once and stays open
    // for further reads and writes.
    ExpectUndefined("ini_write_string", {"SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"});
    EXPECT_EQ(Saved("flush.ini"), "[s]\r\nk=\"1\"\r\n");
    ASSERT_TRUE(Ini_IsOpen());
    EXPECT_EQ(Text("ini_read_string", {"s", "k", ""}), "1");
    EXPECT_EQ(Real("ini_section_exists", {"SYSTEM_COMMAND"}), 0.0);  // commands store nothing

    // Any other command only marks the file changed: the close writes it again.
    std::remove((SaveRoot() + "flush.ini").c_str());
    ExpectUndefined("ini_write_real", {"SYSTEM_COMMAND", "other", 1});
    EXPECT_FALSE(InSaveArea("flush.ini"));
    Close();
    // The text is the same as before, so the unknown command left no section or key in the file.
    EXPECT_EQ(Saved("flush.ini"), "[s]\r\nk=\"1\"\r\n");
}

TEST_F(IniBuiltinsTest, DeletesMarkTheFileChangedOnlyWhenSomethingGoes) {
    const std::string original = "[keep]\nk=1\n[gone]\ng=2\n";
    WriteFile(SaveRoot() + "del.ini", original);
    ExpectUndefined("ini_open", {"del.ini"});
    // Covers a missing key in a section that exists, a key of a missing section, and a missing
    // section.
    ExpectUndefined("ini_key_delete", {"keep", "absent"});
    ExpectUndefined("ini_key_delete", {"absent", "k"});
    ExpectUndefined("ini_section_delete", {"absent"});
    Close();
    // A save would have added quotes and changed the line ends, so equal bytes mean that no write
    // took place.
    EXPECT_EQ(Saved("del.ini"), original);

    ExpectUndefined("ini_open", {"del.ini"});
    ExpectUndefined("ini_section_delete", {"gone"});
    EXPECT_EQ(Real("ini_section_exists", {"gone"}), 0.0);
    ExpectUndefined("ini_key_delete", {"keep", "k"});
    EXPECT_EQ(Real("ini_key_exists", {"keep", "k"}), 0.0);
    EXPECT_EQ(Real("ini_section_exists", {"keep"}), 1.0);  // an emptied section stays
    Close();
    // The emptied section is saved as its heading alone, while the deleted one is gone completely.
    EXPECT_EQ(Saved("del.ini"), "[keep]\r\n");
}

TEST_F(IniBuiltinsTest, AValueHoldingADoubleQuoteReadsBackWhole) {
    ExpectUndefined("ini_open", {"quote.ini"});
    ExpectUndefined("ini_write_string", {"q", "said", "he said \"hi\""});
    Close();
    // A value holding double quotes is put in single quotes instead, so the inner quotes do not
    // end it when the file is read again.
    EXPECT_EQ(Saved("quote.ini"), "[q]\r\nsaid='he said \"hi\"'\r\n");
    ExpectUndefined("ini_open", {"quote.ini"});
    EXPECT_EQ(Text("ini_read_string", {"q", "said", ""}), "he said \"hi\"");
}

TEST_F(IniBuiltinsTest, WithNoFileOpenEachBuiltInReportsItsErrorAndChangesNothing) {
    struct Case {
        const char* name;
        std::vector<Arg> args;
        const char* error;
    };
    // The message depends on the kind of access: reading, writing or deleting. ini_read_real is
    // checked on its own below, because it returns a number instead of undefined.
    const Case kCases[] = {
        {"ini_read_string", {"s", "k", "d"}, "Trying to read from undefined INI file"},
        {"ini_key_exists", {"s", "k"}, "Trying to read from undefined INI file"},
        {"ini_section_exists", {"s"}, "Trying to read from undefined INI file"},
        {"ini_write_string", {"s", "k", "v"}, "Trying to write to undefined INI file"},
        {"ini_write_real", {"s", "k", 1}, "Trying to write to undefined INI file"},
        {"ini_key_delete", {"s", "k"}, "Trying to change undefined INI file"},
        {"ini_section_delete", {"s"}, "Trying to change undefined INI file"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Clears the previous report, so each case has to produce its own.
        Error_ResetState();
        ExpectUndefined(c.name, c.args);
        EXPECT_TRUE(Reported(c.error));
        // The report must not be marked as fatal: a missing file is an error the script can go on
        // from.
        EXPECT_EQ(std::string(error_last.GetStringText()).find("FATAL"), std::string::npos);
    }
    Error_ResetState();
    // The default is still returned together with the error, so a calculation in the script goes
    // on with a usable number.
    EXPECT_EQ(Real("ini_read_real", {"s", "k", 5}), 5.0);
    EXPECT_TRUE(Reported("Trying to read from undefined INI file"));
    Error_ResetState();
    EXPECT_EQ(Text("ini_close", {}), "");
    EXPECT_FALSE(error_occurred);  // closing nothing is no error
    EXPECT_FALSE(Ini_IsOpen());
    EXPECT_TRUE(std::filesystem::is_empty(SaveRoot()));
}

TEST_F(IniBuiltinsTest, CompiledCodeUsesTheDirectEntryPoints) {
    // The direct functions take script values instead of an argument list. The test makes these
    // values itself and therefore frees them itself at the end.
    ScriptValue name{}, section{}, key{}, other{}, number{}, fallback{};
    name.SetNewString("direct.ini");
    section.SetNewString("scores");
    key.SetNewString("best");
    other.SetNewString("worst");
    number.kind = kKindUndefined;
    number.SetReal(12.5);
    fallback.kind = kKindUndefined;
    fallback.SetReal(-1);

    Ini_Open(name);
    Ini_WriteReal(section, key, number);
    EXPECT_EQ(Ini_ReadReal(section, key, fallback), 12.5);
    // A key that is missing from an open file gives the default without reporting an error, as the
    // check of error_occurred below confirms.
    EXPECT_EQ(Ini_ReadReal(section, other, fallback), -1.0);
    EXPECT_EQ(Text("ini_close", {}), "[scores]\r\nbest=\"12.500000\"\r\n");
    EXPECT_EQ(Saved("direct.ini"), "[scores]\r\nbest=\"12.500000\"\r\n");
    EXPECT_FALSE(error_occurred);

    // Without a file: the default and the errors, nothing written.
    EXPECT_EQ(Ini_ReadReal(section, key, fallback), -1.0);
    EXPECT_TRUE(Reported("Trying to read from undefined INI file"));
    Error_ResetState();
    Ini_WriteReal(section, key, number);
    EXPECT_TRUE(Reported("Trying to write to undefined INI file"));

    ScriptValue text{};
    text.SetNewString("[scores]\nbest=3\n");
    Ini_OpenFromString(text);
    EXPECT_EQ(Ini_ReadReal(section, key, fallback), 3.0);
    // A number as the name is its text.
    Ini_Open(number);
    Ini_WriteReal(section, key, number);
    // The write before this marked the file as changed, so a close would have saved it. Dropping
    // it is what keeps "12.50" from appearing.
    Ini_DropUnsaved();  // nothing of it is written
    EXPECT_FALSE(InSaveArea("12.50"));

    for (ScriptValue* v : {&name, &section, &key, &other, &number, &fallback, &text}) v->Free();
}

TEST_F(IniBuiltinsTest, AFileDroppedAtTheEndOfARunIsNotSaved) {
    ExpectUndefined("ini_open", {"left.ini"});
    ExpectUndefined("ini_write_string", {"s", "k", "v"});
    Ini_DropUnsaved();
    EXPECT_FALSE(Ini_IsOpen());
    EXPECT_FALSE(InSaveArea("left.ini"));
    // With the file dropped, the close has nothing to return and nothing to write, so the change
    // does not reach the disk late either.
    EXPECT_EQ(Text("ini_close", {}), "");
    EXPECT_FALSE(InSaveArea("left.ini"));
}

TEST_F(IniBuiltinsTest, TheMappedReaderTakesTheSaveAreaFirst) {
    WriteFile(GameFolder() + "both.txt", "game");
    WriteFile(SaveRoot() + "both.txt", "save");
    WriteFile(GameFolder() + "game.txt", "game only");
    ::mkdir((SaveRoot() + "folder.txt").c_str(), 0755);
    WriteFile(GameFolder() + "folder.txt", "behind a folder");
    struct Case {
        const char* name;
        const char* text;  // null: nothing
    };
    // A name found in both places gives the save area's text, and one found only in the game
    // folder gives that. A directory with the right name in the save area does not hide the game's
    // file.
    static const Case kCases[] = {
        {"both.txt", "save"},
        {"game.txt", "game only"},
        {"folder.txt", "behind a folder"},  // a folder in the save area is no file
        {"nowhere.txt", nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Starts at a value no case expects, so the 0 for a missing file must really have been set
        // by the reader.
        size_t length = 99;
        char* text = Ini_ReadMappedText(c.name, &length);
        if (!c.text) {
            EXPECT_EQ(text, nullptr);
            EXPECT_EQ(length, 0u);
            continue;
        }
        ASSERT_NE(text, nullptr);
        // The string is built with the reported length, so that length is checked along with the
        // bytes. The text belongs to the caller and is then released with MM_FREE.
        EXPECT_EQ(std::string(text, length), c.text);
        MM_FREE(text);
    }
}

}  // namespace test_ini_builtins
