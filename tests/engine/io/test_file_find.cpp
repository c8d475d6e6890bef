// The file search's name list: each name once, in the order first found,
// never "." or "..", the read position left alone.
#include "engine/io/FileFind.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace file_find {

// The list's names in order.
std::vector<std::string> Names(const FileFindList& list) {
    // Copies into strings so that a test compares the whole list by text; comparing the raw
    // pointers in `names` would compare addresses instead.
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.count; ++i) out.emplace_back(list.names[i]);
    return out;
}

TEST(FileFindAddName, AddsEachNameOnceInTheOrderFirstFound) {
    // One call in a running sequence. `after` is the whole list once the call returns, so a
    // refused name carries the previous step's list unchanged.
    struct Step {
        const char* name;
        bool added;
        std::vector<std::string> after;
    };
    struct Case {
        const char* title;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"names in call order", {{"a.txt", true, {"a.txt"}}, {"b.txt", true, {"a.txt", "b.txt"}},
                                 {"c", true, {"a.txt", "b.txt", "c"}}}},
        {"the folder entries are never listed", {{".", false, {}}, {"..", false, {}},
                                                 {"x", true, {"x"}}, {".", false, {"x"}}, {"..", false, {"x"}}}},
        {"names that only start like the folder entries are", {{"...", true, {"..."}}, {".a", true, {"...", ".a"}},
                                                               {"..b", true, {"...", ".a", "..b"}}}},
        {"a repeat is refused, wherever it stands", {{"a", true, {"a"}}, {"b", true, {"a", "b"}},
                                                     {"a", false, {"a", "b"}}, {"b", false, {"a", "b"}}}},
        {"letter case matters", {{"Save.dat", true, {"Save.dat"}}, {"save.dat", true, {"Save.dat", "save.dat"}},
                                 {"SAVE.DAT", true, {"Save.dat", "save.dat", "SAVE.DAT"}},
                                 {"save.dat", false, {"Save.dat", "save.dat", "SAVE.DAT"}}}},
        {"a prefix is another name", {{"ab", true, {"ab"}}, {"a", true, {"ab", "a"}}, {"abc", true, {"ab", "a", "abc"}}}},
        {"the empty name and UTF-8 names", {{"", true, {""}}, {"", false, {""}},
                                            {"\xc3\xa9t\xc3\xa9", true, {"", "\xc3\xa9t\xc3\xa9"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        FileFindList list;
        // A value other than 0 is needed here: a call that reset the position to 0 would otherwise
        // go unnoticed.
        list.position = 7;  // wherever the search last read
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.name);
            char caller[64];  // the caller's buffer, overwritten once the call returns
            std::snprintf(caller, sizeof caller, "%s", s.name);
            const char* copy = FileFind_AddName(&list, caller);
            // Shows that the list holds its own text. Had it stored the caller's pointer, the
            // comparisons below would find "#" characters where the name was.
            std::memset(caller, '#', sizeof caller - 1);
            if (s.added) {
                // Fatal, because the lines after it index the last entry and read through the
                // returned pointer.
                ASSERT_NE(copy, nullptr);
                EXPECT_EQ(copy, list.names[list.count - 1]);  // the list's own copy, last
                EXPECT_STREQ(copy, s.name);
            } else {
                EXPECT_EQ(copy, nullptr);
            }
            EXPECT_EQ(Names(list), s.after);
            EXPECT_EQ(list.position, 7);
        }
        // Gives back the copies this case made before its list leaves scope; the next case starts
        // with a new one.
        FileFind_ListClear(&list);
    }
}

TEST(FileFindAddName, EarlierCopiesStayWhereTheyAreWhenTheArrayGrows) {
    FileFindList list;
    std::vector<const char*> copies;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "file" + std::to_string(i);
        // The returned pointers are kept while more names arrive, so the second loop can tell
        // whether growth moved the texts. The array of pointers may be reallocated; the strings it
        // points to must stay put, since callers may still hold them.
        copies.push_back(FileFind_AddName(&list, name.c_str()));
        ASSERT_NE(copies.back(), nullptr);
        ASSERT_EQ(list.count, i + 1);
    }
    for (int i = 0; i < 40; ++i) {
        // The address is compared first, then the text: an unmoved string could still have been
        // overwritten.
        EXPECT_EQ(list.names[i], copies[size_t(i)]);
        EXPECT_EQ(std::string(list.names[i]), "file" + std::to_string(i));
    }
    // The newest name is refused as well, so the search for repeats reaches the last of the 40
    // entries, and the count stays at 40.
    EXPECT_EQ(FileFind_AddName(&list, "file39"), nullptr);
    EXPECT_EQ(list.count, 40);
    FileFind_ListClear(&list);
}

TEST(FileFindAddName, NoListOrNoNameAddsNothing) {
    FileFindList list;
    EXPECT_EQ(FileFind_AddName(nullptr, "a"), nullptr);
    EXPECT_EQ(FileFind_AddName(&list, nullptr), nullptr);
    EXPECT_EQ(list.count, 0);
    // A refused call leaves the list as it was built, without even an array allocated for it.
    EXPECT_EQ(list.names, nullptr);
}

TEST(FileFindClear, EmptiesTheListAndItTakesNamesAgain) {
    FileFindList list;
    ASSERT_NE(FileFind_AddName(&list, "a"), nullptr);
    ASSERT_NE(FileFind_AddName(&list, "b"), nullptr);
    // Moved off 0 so that the reset made by the clear can be seen.
    list.position = 1;
    FileFind_ListClear(&list);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.position, 0);
    EXPECT_EQ(list.names, nullptr);
    // The second clear meets null `names` and a count of 0, so it must not rely on an array being
    // there.
    FileFind_ListClear(&list);  // an empty list clears too
    EXPECT_EQ(list.count, 0);
    // A name listed before the clear is new again.
    EXPECT_NE(FileFind_AddName(&list, "a"), nullptr);
    EXPECT_EQ(Names(list), std::vector<std::string>{"a"});
    FileFind_ListClear(&list);
}

}  // namespace file_find
