// Ini file parsing, lookups, changes and the written text.
#include "engine/io/IniFile.h"
#include "engine/io/LoadSavePaths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/platform/MemoryManager.h"
#include "tests/engine/io/FileTestSupport.h"

namespace ini_file {

// The marker "<absent>" keeps a key that was not stored apart from one stored with an empty value,
// which ReadString with an empty default could not do.
std::string Value(const IniFile& ini, const char* section, const char* key) {
    const IniKey* k = ini.FindKey(section, key);
    return k ? k->value : "<absent>";
}

TEST(IniFile, KeysWithBlanksCommentsAndQuotes) {
    IniFile ini;
    // Each line tries one rule for where a value starts and ends; the checks follow in the same
    // order.
    ini.OpenFromString(
        "[DEFAULT]\n"
        "Debug  =  1   ; switch it on\n"
        "Name=\"two words\" and more\n"
        "Empty=\"\"\n"
        "Hash=\"#kept\"\n"
        "Comment=#not stored\n"
        "NoValue=\n"
        "Single='it''s'\n");
    // A bare value ends at the comment mark and loses the blanks before it, so "1   ; switch it
    // on" is stored as "1".
    EXPECT_EQ(Value(ini, "DEFAULT", "Debug"), "1");
    // A quoted value ends at its closing quote, and the rest of the line is dropped.
    EXPECT_EQ(Value(ini, "DEFAULT", "Name"), "two words");
    // Quotes with nothing between them store an empty value. `Comment` and `NoValue` below have
    // nothing before the comment mark or line end, and for them no key is stored.
    EXPECT_EQ(Value(ini, "DEFAULT", "Empty"), "");
    EXPECT_EQ(Value(ini, "DEFAULT", "Hash"), "#kept");
    EXPECT_EQ(Value(ini, "DEFAULT", "Comment"), "<absent>");
    EXPECT_EQ(Value(ini, "DEFAULT", "NoValue"), "<absent>");
    // A doubled quote is no escape: the second quote closes the value, leaving "it".
    EXPECT_EQ(Value(ini, "DEFAULT", "Single"), "it");
    EXPECT_EQ(ini.ReadInt("DEFAULT", "Debug", 7), 1);
    EXPECT_EQ(ini.ReadInt("DEFAULT", "Missing", 7), 7);
    EXPECT_STREQ(ini.ReadString("DEFAULT", "Missing", "dflt"), "dflt");
}

TEST(IniFile, AnEqualsSignAsTheLastByteStoresAnEmptyValue) {
    IniFile ini;
    // The end of the text differs from the end of a line: "NoValue=" followed by a newline stores
    // no key, while "k=" with nothing after it stores an empty one.
    ini.OpenFromString("[s]\nk=");
    EXPECT_EQ(Value(ini, "s", "k"), "");
}

TEST(IniFile, SectionsAreCaseSensitiveAndTheBomIsSkipped) {
    IniFile ini;
    // The three leading bytes are the UTF-8 byte order mark; unless they are skipped, the text
    // does not start with "[". The carriage return must not end up in the value either.
    ini.OpenFromString("\xEF\xBB\xBF[Windows]\r\nSleepMargin=4\r\n");
    EXPECT_EQ(Value(ini, "Windows", "SleepMargin"), "4");
    EXPECT_EQ(Value(ini, "windows", "SleepMargin"), "<absent>");
}

TEST(IniFile, TextBeforeTheFirstSectionIsIgnoredAndAnOpenBracketEndsParsing) {
    IniFile ini;
    // "stray" comes before any header, so it has no section to go to and is not handed to the next
    // one. "[b" has no closing bracket, so neither the section nor "y=2" is stored.
    ini.OpenFromString("stray=1\n[a]\nx=1\n[b\ny=2\n");
    EXPECT_EQ(Value(ini, "a", "x"), "1");
    EXPECT_EQ(Value(ini, "a", "stray"), "<absent>");
    EXPECT_EQ(ini.FindSection("b"), nullptr);
}

TEST(IniFile, ACommentLineDoesNotEatTheNextKey) {
    // Both line endings are tried, because the skip over a comment has to stop at the end of its
    // own line under either; going further would swallow "key=v".
    for (const char* text : {"[s]\n; note\nkey=v\n", "[s]\r\n; note\r\nkey=v\r\n"}) {
        IniFile ini;
        ini.OpenFromString(text);
        EXPECT_EQ(Value(ini, "s", "key"), "v") << text;
    }
}

TEST(IniFile, ALineWithoutEqualsJoinsTheNextKeyName) {
    IniFile ini;
    // A key name runs up to the next "=", across line ends and even across a header. So "loose",
    // "[t]" and "k" become one name in [s], and no section "t" exists.
    ini.OpenFromString("[s]\nloose\n[t]\nk=v\n");
    EXPECT_EQ(Value(ini, "s", "loose\n[t]\nk"), "v");
    EXPECT_EQ(ini.FindSection("t"), nullptr);
}

TEST(IniFile, DuplicatesFindTheLastOne) {
    IniFile ini;
    // New sections and keys go to the head of their lists and a lookup takes the first match. The
    // second [s] is therefore found before the first, and in it "third" before "second".
    ini.OpenFromString("[s]\nk=first\n[s]\nk=second\nk=third\n");
    EXPECT_EQ(Value(ini, "s", "k"), "third");
}

TEST(IniFile, AMissingFileIsEmptyAndAFileIsReadFromDisk) {
    IniFile missing("/nonexistent/folder/options.ini", true);
    // A missing file is no error for the constructor; it shows as an empty list of sections.
    EXPECT_EQ(missing.Sections(), nullptr);

    char path[] = "/tmp/ini_test_XXXXXX";
    // mkstemp creates the file and writes its real name over the X's, which is why `path` is a
    // writable array. The stream opened on `fd` takes the descriptor over, so fclose closes both.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE* f = fdopen(fd, "w");
    std::fputs("[DEFAULT]\nOrientPortrait=True\n", f);
    std::fclose(f);
    // Opened after fclose, when the buffered text has reached the disk and can be read.
    IniFile ini(path, true);
    EXPECT_EQ(Value(ini, "DEFAULT", "OrientPortrait"), "True");
    EXPECT_STREQ(ini.FileName(), path);
    std::remove(path);
}

// The whole text Write builds, checked against GetTextLength.
std::string Written(IniFile& ini) {
    // The two calls must agree on each quote and line end, with the terminator left out of the
    // count. Write also clears the dirty flag, so a call to this helper changes the state of
    // `ini`; its text belongs to the caller, who frees it.
    const size_t length = ini.GetTextLength();
    char* text = ini.Write();
    std::string result(text);
    MM_FREE(text);
    EXPECT_EQ(result.size(), length);
    return result;
}

std::string Rewritten(const std::string& text) {
    // One pass of parsing and writing reverses the order: parsing puts each entry at the head, and
    // writing starts from the head. Two passes give the first order back.
    IniFile ini;
    ini.OpenFromString(text.c_str());
    return Written(ini);
}

TEST(IniFileWrite, TheTextIsNewestFirstQuotedWithCrLfAndWithoutCommentsOrBom) {
    const std::string first = Rewritten(
        "\xEF\xBB\xBF; header\n[a]\nx = 1 ; one\ny=\"two words\" tail\n\n# gap\n[b]\r\nz=3\r\nempty=\"\"\r\n");
    // [b] was read last, so it comes first, and in it "empty" stands before "z" for the same
    // reason. The bare 1 and 3 gain quotes, and "tail" is lost because it stood after a closing
    // quote.
    EXPECT_EQ(first, "[b]\r\nempty=\"\"\r\nz=\"3\"\r\n[a]\r\ny=\"two words\"\r\nx=\"1\"\r\n");
    // Once more restores the order read first.
    EXPECT_EQ(Rewritten(first), "[a]\r\nx=\"1\"\r\ny=\"two words\"\r\n[b]\r\nz=\"3\"\r\nempty=\"\"\r\n");
}

TEST(IniFileWrite, AnEmptyFileWritesNothing) {
    IniFile ini;
    EXPECT_EQ(ini.GetTextLength(), 0u);
    // Even with nothing to write, Write returns a string that can be read and has to be freed.
    EXPECT_EQ(Written(ini), "");
}

TEST(IniFileWrite, SetValueAddsAtTheHeadAndReplacesInPlace) {
    IniFile ini;
    ini.OpenFromString("[old]\nk=v\n");
    EXPECT_FALSE(ini.Dirty());
    EXPECT_TRUE(ini.SetValue("new", "first", "1"));
    EXPECT_TRUE(ini.Dirty());
    // A null value is accepted and stored as an empty one, unlike a null section or key.
    EXPECT_TRUE(ini.SetValue("new", "second", nullptr));
    EXPECT_TRUE(ini.SetValue("old", "k", "changed"));
    EXPECT_TRUE(ini.SetValue("old", "k2", "x"));
    EXPECT_STREQ(ini.ReadString("new", "second", "dflt"), "");
    // "new" stands before "old" and "k2" before "k", since both were added at the head. "k" was
    // already there, so it changes its value and keeps its place.
    EXPECT_EQ(Written(ini), "[new]\r\nsecond=\"\"\r\nfirst=\"1\"\r\n[old]\r\nk2=\"x\"\r\nk=\"changed\"\r\n");
    EXPECT_FALSE(ini.Dirty());
    // A value set from the key's own text survives the replacement.
    EXPECT_TRUE(ini.SetValue("old", "k", ini.ReadString("old", "k", "")));
    EXPECT_STREQ(ini.ReadString("old", "k", ""), "changed");
}

TEST(IniFileWrite, NamesAreExactAndCaseSensitive) {
    IniFile ini;
    ini.SetValue("Game", "Score", "1");
    ini.SetValue("game", "score", "2");
    EXPECT_STREQ(ini.ReadString("Game", "Score", ""), "1");
    EXPECT_STREQ(ini.ReadString("game", "score", ""), "2");
    // The key exists with a capital S, but in "Game"; neither name is matched loosely, so the
    // default comes back.
    EXPECT_STREQ(ini.ReadString("game", "Score", "none"), "none");
}

TEST(IniFileWrite, ANullSectionOrKeyIsRefusedButMarksTheFileDirty) {
    struct Case {
        const char* section;
        const char* key;
    };
    for (const Case& c : {Case{nullptr, "k"}, Case{"s", nullptr}, Case{nullptr, nullptr}}) {
        IniFile ini;
        EXPECT_FALSE(ini.SetValue(c.section, c.key, "v"));
        EXPECT_TRUE(ini.Dirty());
        // A valid section with a null key must not leave an empty section behind, so both names
        // are checked before anything is added.
        EXPECT_EQ(ini.Sections(), nullptr);
    }
}

TEST(IniFileWrite, QuotesInValuesReadBackAsFarAsTheyCan) {
    struct Case {
        const char* value;
        const char* text;      // the line written
        const char* readBack;  // the value after parsing that line again
    };
    // The quote is chosen by the value: double quotes as a rule, single quotes if it holds a
    // double one. For say "hi" the line is k='say "hi"', which parses back whole. Values holding
    // both kinds are the hard rows.
    const Case cases[] = {
        {"say \"hi\"", "k='say \"hi\"'\r\n", "say \"hi\""},
        {"it's", "k=\"it's\"\r\n", "it's"},
        {"\"", "k='\"'\r\n", "\""},
        // Both quotes: no quote can hold it, but it reads back whole bare.
        {"it's \"x\"", "k=it's \"x\"\r\n", "it's \"x\""},
        // Both quotes where bare it would not read back whole (a comment mark,
        // a blank or a quote at its start, a blank at its end, a line end): no
        // form carries it, so it ends at its first double quote.
        {"it's \"x\";y", "k=\"it's \"x\";y\"\r\n", "it's "},
        {"it's \"x\" #y", "k=\"it's \"x\" #y\"\r\n", "it's "},
        {" it's \"x\"", "k=\" it's \"x\"\"\r\n", " it's "},
        {"\"x\" it's", "k=\"\"x\" it's\"\r\n", ""},
        {"'x' \"y\"", "k=\"'x' \"y\"\"\r\n", "'x' "},
        {"it's \"x\"\t", "k=\"it's \"x\"\t\"\r\n", "it's "},
        {"it's\n\"x\"", "k=\"it's\n\"x\"\"\r\n", "it's"},
        {"#; kept", "k=\"#; kept\"\r\n", "#; kept"},
        {"  blanks  ", "k=\"  blanks  \"\r\n", "  blanks  "},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.SetValue("s", "k", c.value);
        const std::string text = Written(ini);
        EXPECT_EQ(text, std::string("[s]\r\n") + c.text) << c.value;
        IniFile again;
        // A second object parses the written text, so the check covers what a later load would see
        // and not what is still in memory.
        again.OpenFromString(text.c_str());
        // In the lossy rows the loss happens on reading. For it's "x";y the file holds every
        // character, but the parser takes the quote before x as the closing one and returns "it's
        // ".
        EXPECT_STREQ(again.ReadString("s", "k", "<absent>"), c.readBack) << c.value;
    }
}

TEST(IniFileWrite, DeletesRemoveTheFirstMatchAndMarkDirtyOnlyWhenTheyDo) {
    IniFile ini;
    // Stored newest first, this gives [a] with x=4, then [b] with z=3, then [a] with y=2 and x=1.
    // The deletes below work on that order.
    ini.OpenFromString("[a]\nx=1\ny=2\n[b]\nz=3\n[a]\nx=4\n");
    EXPECT_FALSE(ini.DeleteKey("a", "missing"));
    EXPECT_FALSE(ini.DeleteKey("missing", "x"));
    EXPECT_FALSE(ini.DeleteKey(nullptr, "x"));
    EXPECT_FALSE(ini.DeleteKey("a", nullptr));
    EXPECT_FALSE(ini.DeleteSection("missing"));
    EXPECT_FALSE(ini.DeleteSection(nullptr));
    // Six refused deletes in a row must leave the flag clear, or a file without changes would be
    // rewritten.
    EXPECT_FALSE(ini.Dirty());

    // The later [a] is found first; deleting its only key leaves it empty.
    EXPECT_TRUE(ini.DeleteKey("a", "x"));
    EXPECT_TRUE(ini.Dirty());
    // The lookup settles on the first section of that name and does not go on to the next when the
    // key is missing there.
    EXPECT_EQ(ini.FindKey("a", "x"), nullptr);  // the earlier [a] is not reachable
    // The emptied section keeps its header in the text. Writing also clears the dirty flag, which
    // lets the next delete show that it sets the flag again.
    EXPECT_EQ(Written(ini), "[a]\r\n[b]\r\nz=\"3\"\r\n[a]\r\ny=\"2\"\r\nx=\"1\"\r\n");

    // Removes the empty [a], which brings the older one, with y and x, within reach of lookups.
    EXPECT_TRUE(ini.DeleteSection("a"));
    EXPECT_TRUE(ini.Dirty());
    EXPECT_TRUE(ini.DeleteKey("b", "z"));
    EXPECT_EQ(Written(ini), "[b]\r\n[a]\r\ny=\"2\"\r\nx=\"1\"\r\n");
    EXPECT_TRUE(ini.DeleteSection("a"));
    EXPECT_STREQ(ini.ReadString("a", "x", "gone"), "gone");
    EXPECT_TRUE(ini.DeleteSection("b"));
    // With its last section gone, the list is null again, as in a file that was empty from the
    // start.
    EXPECT_EQ(ini.Sections(), nullptr);
    EXPECT_EQ(Written(ini), "");
}

TEST(IniFileWrite, MalformedTextNeverBreaksParsingOrWriting) {
    const char* texts[] = {
        "", "[", "]", "=", "[]", "[]=", "[a]=", "[a]\n=", "[a]\n=\n", "[a]\n=v", "[a]\nk=\"open", "[a]\nk='open\n",
        "[a]\n#", "[a]\n;\r", "\xEF\xBB", "\xEF\xBB\xBF", "\xEF\xBB\xBF[", "[a]\nk", "[a]\nk=v\n[b", "[a]]\nk==v",
        "[a]\n\"k\"=\"v\"", "[a\n]\nk=v", "[a]\r\r\n\n\tk\t=\t\r\n", "[a]\nk='x\"y'",
    };
    for (const char* text : texts) {
        IniFile ini;
        ini.OpenFromString(text);
        // The comparison starts from the first written text, not from the input, because broken
        // input is normalised on its way through. From there on nothing more may be lost.
        const std::string first = Written(ini);
        // What was written parses back to the same sections and keys.
        EXPECT_EQ(Rewritten(Rewritten(first)), first) << text;
    }
    IniFile ini;
    ini.OpenFromString("[]=\n=v\n[a]]\nk==v\n");
    // Empty names are allowed for both: "[]" opens a section with no name, and "=v" sets a key
    // with no name in it. The bare "=" after "[]" has no value, so it stores nothing.
    EXPECT_STREQ(ini.ReadString("", "", "<absent>"), "v");
    // The "]" left on the header line starts the next key's name.
    EXPECT_STREQ(ini.ReadString("a", "]\nk", "<absent>"), "=v");
}

// Files written into a save area under a fresh folder.
class IniFileSaveArea : public ::testing::Test {
protected:
    static std::string& Area() {
        // Static because the path source is a plain function without an object, so it cannot reach
        // a member of the fixture.
        static std::string area;
        return area;
    }
    // The save-area root, as the mapping takes it: with its separator.
    static const char* RootText() {
        // The returned pointer has to outlive the call, hence the static string. It is rebuilt on
        // each call, so an earlier pointer should not be kept.
        static std::string root;
        root = Area() + "/";
        return root.c_str();
    }

    void SetUp() override {
        ASSERT_TRUE(folder_.Made());
        // The "save" folder is named here but not made. A first write has to create it, and its
        // absence shows that nothing was written.
        Area() = folder_.Path() + "/save";
        LoadSavePathSources sources;
        sources.saveRoot = RootText;
        // The sources are shared by the whole process; the old ones are kept so that TearDown can
        // put them back for other tests.
        oldSources_ = LoadSave_SetPathSources(sources);
    }
    void TearDown() override {
        LoadSave_SetPathSources(oldSources_);
        Area().clear();
    }
    LoadSavePathSources oldSources_;
    std::string InArea(const std::string& name) const { return Area() + "/" + name; }

    filetest::TempFolder folder_{"ini_file"};
};

TEST_F(IniFileSaveArea, ANamedFileIsWrittenOnlyWhenDirty) {
    IniFile ini("gamedata.sav", false);
    // Write returns its text even when it stores no file, so the result is freed here too.
    MM_FREE(ini.Write());
    EXPECT_FALSE(filetest::Exists(InArea("gamedata.sav")));  // nothing changed, nothing written

    ini.SetValue("game", "level", "3");
    MM_FREE(ini.Write());
    EXPECT_EQ(filetest::ReadFile(InArea("gamedata.sav")), "[game]\r\nlevel=\"3\"\r\n");
    EXPECT_FALSE(ini.Dirty());
}

TEST_F(IniFileSaveArea, ARelativeNameMakesItsFoldersInTheSaveArea) {
    // Neither the save folder nor "slots/one" exists yet, so the write has to make three levels.
    IniFile ini("slots/one/save.ini", false);
    ini.SetValue("options", "volume", "0.5");
    MM_FREE(ini.Write());
    EXPECT_EQ(filetest::ReadFile(InArea("slots/one/save.ini")), "[options]\r\nvolume=\"0.5\"\r\n");
}

TEST_F(IniFileSaveArea, AFileOpenedFromAStringIsNeverWritten) {
    IniFile ini;
    ini.OpenFromString("[s]\nk=v\n");
    // Makes the file dirty, so it is the lack of a name, not a clean state, that keeps Write from
    // storing anything.
    ini.SetValue("s", "k", "w");
    char* text = ini.Write();
    EXPECT_STREQ(text, "[s]\r\nk=\"w\"\r\n");
    MM_FREE(text);
    // The flag is cleared although nothing reached the disk: it records that the text was handed
    // out.
    EXPECT_FALSE(ini.Dirty());
    EXPECT_FALSE(filetest::Exists(Area()));
}

TEST_F(IniFileSaveArea, TheFlushCommandWritesAtOnceAndNothingElseDoes) {
    IniFile ini("gamedata.sav", false);
    ini.SetValue("keys", "jump", "32");
    struct Case {
        const char* key;
        const char* value;
    };
    // Near misses: section, key and value must all match exactly. "now", a null value, a different
    // key and a lower-case key each return true but write nothing.
    for (const Case& c : {Case{"INI_FILE_FLUSH", "now"}, Case{"INI_FILE_FLUSH", nullptr}, Case{"FLUSH", "NOW"},
                          Case{"ini_file_flush", "NOW"}}) {
        EXPECT_TRUE(ini.SetValue("SYSTEM_COMMAND", c.key, c.value)) << c.key;
        EXPECT_FALSE(filetest::Exists(InArea("gamedata.sav"))) << c.key;
    }
    // The section name is taken as a command and not stored, so it cannot end up in the saved
    // file.
    EXPECT_EQ(ini.FindSection("SYSTEM_COMMAND"), nullptr);
    // The write happens inside SetValue, with no call to Write.
    EXPECT_TRUE(ini.SetValue("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"));
    EXPECT_FALSE(ini.Dirty());
    EXPECT_EQ(filetest::ReadFile(InArea("gamedata.sav")), "[keys]\r\njump=\"32\"\r\n");

    // Even a clean file is flushed: the command itself marks it dirty.
    ASSERT_EQ(std::remove(InArea("gamedata.sav").c_str()), 0);
    // Without that the file just removed would not come back, since a clean file is not written.
    EXPECT_TRUE(ini.SetValue("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"));
    EXPECT_EQ(filetest::ReadFile(InArea("gamedata.sav")), "[keys]\r\njump=\"32\"\r\n");
}

TEST_F(IniFileSaveArea, AFileWhoseLastSectionWasDeletedIsWrittenEmpty) {
    {
        IniFile ini("gamedata.sav", false);
        ini.SetValue("game", "level", "3");
        MM_FREE(ini.Write());
    }
    ASSERT_TRUE(filetest::Exists(InArea("gamedata.sav")));
    // A full path inside the save area stands for itself, so this object reads and later writes
    // the same file.
    IniFile ini(InArea("gamedata.sav").c_str(), true);  // read where it was written
    ASSERT_STREQ(ini.ReadString("game", "level", ""), "3");
    EXPECT_TRUE(ini.DeleteSection("game"));
    MM_FREE(ini.Write());
    // Text of length 0 still has to replace the file. If the write were skipped as empty, the
    // deleted level would return with the next load.
    EXPECT_TRUE(filetest::Exists(InArea("gamedata.sav")));
    EXPECT_EQ(filetest::ReadFile(InArea("gamedata.sav")), "");
}

TEST_F(IniFileSaveArea, AFileReadAndWrittenTwiceKeepsItsOrder) {
    const std::string path = InArea("order.ini");
    {
        // Opened before the file exists, so the three values below are its whole content; they
        // come out newest first.
        IniFile ini(path.c_str(), false);
        ini.SetValue("b", "y", "2");
        ini.SetValue("a", "x", "1");
        ini.SetValue("a", "w", "0");
        MM_FREE(ini.Write());
    }
    const std::string written = filetest::ReadFile(path);
    EXPECT_EQ(written, "[a]\r\nw=\"0\"\r\nx=\"1\"\r\n[b]\r\ny=\"2\"\r\n");
    // Each round loads the file and flushes it, which reverses the order: the first round puts [b]
    // in front, the second brings back the text written at the start. Opened with false, the file
    // must still be loaded before the flush, or the flush would store an empty one.
    for (const char* expected : {"[b]\r\ny=\"2\"\r\n[a]\r\nx=\"1\"\r\nw=\"0\"\r\n", written.c_str()}) {
        IniFile ini(path.c_str(), false);
        ini.SetValue("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW");
        EXPECT_EQ(filetest::ReadFile(path), expected);
    }
}

TEST_F(IniFileSaveArea, AFolderNamedAsTheFileReadsAsEmpty) {
    // The fixture leaves the save folder unmade, so it is made by hand before the folder that
    // stands in the file's place.
    ASSERT_EQ(::mkdir(Area().c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(InArea("folder.ini").c_str(), 0755), 0);
    // Both ways of opening are tried, since a load at once and a later one must each cope with a
    // folder.
    for (bool readNow : {true, false}) {
        IniFile ini(InArea("folder.ini").c_str(), readNow);
        EXPECT_EQ(ini.Sections(), nullptr);
        // Nor is anything written through it.
        ini.SetValue("s", "k", "v");
        MM_FREE(ini.Write());
        EXPECT_FALSE(filetest::Exists(InArea("folder.ini/k")));
    }
}

// Hands out fixed texts by name, as start-up's reader hands out files.
char* ReaderForTest(const char* fileName, size_t* length) {
    *length = 0;
    // Null with a length of 0 means that the reader has no such file.
    if (std::strcmp(fileName, "options.ini") != 0) return nullptr;
    const char text[] = "[DEFAULT]\nFrom=reader\n";
    *length = sizeof text - 1;
    // A fresh block from the memory manager with the terminator copied along, while `length`
    // counts the text without it.
    char* copy = static_cast<char*>(MM_ALLOC(sizeof text, false));
    std::memcpy(copy, text, sizeof text);
    return copy;
}

TEST(IniFileReader, AnInstalledReaderSuppliesTheTextUntilItIsRemoved) {
    // The reader is set on the class, not on one object, so it serves every IniFile made until it
    // is removed.
    IniFile::SetTextReader(ReaderForTest);
    for (bool readNow : {true, false}) {
        IniFile ini("options.ini", readNow);
        EXPECT_EQ(Value(ini, "DEFAULT", "From"), "reader");
        IniFile other("other.ini", readNow);
        // When the reader has nothing, the file is simply empty, just as a missing one on disk is.
        EXPECT_EQ(other.Sections(), nullptr);
    }
    // Has to be undone before the test ends, or later tests in the same process would get their
    // files from this reader.
    IniFile::SetTextReader(nullptr);
    IniFile plain("options.ini", true);  // no such file in the current folder
    EXPECT_EQ(plain.FindSection("DEFAULT"), nullptr);
}

}  // namespace ini_file
