// Ini file parsing and lookups.
#include "engine/io/IniFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace ini_file {

std::string Value(const IniFile& ini, const char* section, const char* key) {
    const IniKey* k = ini.FindKey(section, key);
    return k ? k->value : "<absent>";
}

TEST(IniFile, KeysWithBlanksCommentsAndQuotes) {
    IniFile ini;
    ini.OpenFromString(
        "[DEFAULT]\n"
        "Debug  =  1   ; switch it on\n"
        "Name=\"two words\" and more\n"
        "Empty=\"\"\n"
        "Hash=\"#kept\"\n"
        "Comment=#not stored\n"
        "NoValue=\n"
        "Single='it''s'\n");
    EXPECT_EQ(Value(ini, "DEFAULT", "Debug"), "1");
    EXPECT_EQ(Value(ini, "DEFAULT", "Name"), "two words");
    EXPECT_EQ(Value(ini, "DEFAULT", "Empty"), "");
    EXPECT_EQ(Value(ini, "DEFAULT", "Hash"), "#kept");
    EXPECT_EQ(Value(ini, "DEFAULT", "Comment"), "<absent>");
    EXPECT_EQ(Value(ini, "DEFAULT", "NoValue"), "<absent>");
    EXPECT_EQ(Value(ini, "DEFAULT", "Single"), "it");
    EXPECT_EQ(ini.ReadInt("DEFAULT", "Debug", 7), 1);
    EXPECT_EQ(ini.ReadInt("DEFAULT", "Missing", 7), 7);
    EXPECT_STREQ(ini.ReadString("DEFAULT", "Missing", "dflt"), "dflt");
}

TEST(IniFile, AnEqualsSignAsTheLastByteStoresAnEmptyValue) {
    IniFile ini;
    ini.OpenFromString("[s]\nk=");
    EXPECT_EQ(Value(ini, "s", "k"), "");
}

TEST(IniFile, SectionsAreCaseSensitiveAndTheBomIsSkipped) {
    IniFile ini;
    ini.OpenFromString("\xEF\xBB\xBF[Windows]\r\nSleepMargin=4\r\n");
    EXPECT_EQ(Value(ini, "Windows", "SleepMargin"), "4");
    EXPECT_EQ(Value(ini, "windows", "SleepMargin"), "<absent>");
}

TEST(IniFile, TextBeforeTheFirstSectionIsIgnoredAndAnOpenBracketEndsParsing) {
    IniFile ini;
    ini.OpenFromString("stray=1\n[a]\nx=1\n[b\ny=2\n");
    EXPECT_EQ(Value(ini, "a", "x"), "1");
    EXPECT_EQ(Value(ini, "a", "stray"), "<absent>");
    EXPECT_EQ(ini.FindSection("b"), nullptr);
}

TEST(IniFile, ACommentLineDoesNotEatTheNextKey) {
    for (const char* text : {"[s]\n; note\nkey=v\n", "[s]\r\n; note\r\nkey=v\r\n"}) {
        IniFile ini;
        ini.OpenFromString(text);
        EXPECT_EQ(Value(ini, "s", "key"), "v") << text;
    }
}

TEST(IniFile, ALineWithoutEqualsJoinsTheNextKeyName) {
    IniFile ini;
    ini.OpenFromString("[s]\nloose\n[t]\nk=v\n");
    EXPECT_EQ(Value(ini, "s", "loose\n[t]\nk"), "v");
    EXPECT_EQ(ini.FindSection("t"), nullptr);
}

TEST(IniFile, DuplicatesFindTheLastOne) {
    IniFile ini;
    ini.OpenFromString("[s]\nk=first\n[s]\nk=second\nk=third\n");
    EXPECT_EQ(Value(ini, "s", "k"), "third");
}

TEST(IniFile, AMissingFileIsEmptyAndAFileIsReadFromDisk) {
    IniFile missing("/nonexistent/folder/options.ini", true);
    EXPECT_EQ(missing.Sections(), nullptr);

    char path[] = "/tmp/ini_test_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE* f = fdopen(fd, "w");
    std::fputs("[DEFAULT]\nOrientPortrait=True\n", f);
    std::fclose(f);
    IniFile ini(path, true);
    EXPECT_EQ(Value(ini, "DEFAULT", "OrientPortrait"), "True");
    EXPECT_STREQ(ini.FileName(), path);
    std::remove(path);
}

}  // namespace ini_file
