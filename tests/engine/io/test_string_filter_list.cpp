// Allow lists: prefix entries match by exact code points, whole-text entries
// match with letters compared lower-cased, and new entries go to the head.
#include "engine/io/StringFilterList.h"

#include <gtest/gtest.h>

#include <string>

namespace string_filter_list {

TEST(StringFilterList, EntriesArePushedAtTheHeadAsCopies) {
    AllowListEntry* list = nullptr;
    std::string text = "/first";
    StringFilterList_Add(list, text.c_str(), true);
    StringFilterList_Add(list, "/second/file.txt", false);
    text = "/changed";
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->text, "/second/file.txt");
    EXPECT_FALSE(list->prefix);
    ASSERT_NE(list->next, nullptr);
    EXPECT_STREQ(list->next->text, "/first");
    EXPECT_TRUE(list->next->prefix);
    EXPECT_EQ(list->next->next, nullptr);
    StringFilterList_Clear(list);
    EXPECT_EQ(list, nullptr);
}

TEST(StringFilterList, MatchAndMatchAnyOverATable) {
    AllowListEntry* list = nullptr;
    StringFilterList_Add(list, "/data/Temp", true);
    StringFilterList_Add(list, "/home/Ann/Chosen.TXT", false);
    StringFilterList_Add(list, "/home/\xc3\x89t\xc3\xa9.txt", false);  // "Été.txt"
    struct Case {
        const char* text;
        bool match;     // a prefix entry begins it
        bool matchAny;  // ... or a whole-text entry equals it without case
    };
    const Case cases[] = {
        {"/data/Temp", true, true},
        {"/data/Temp/file.bin", true, true},
        {"/data/Tempest", true, true},    // a prefix is a prefix of code points
        {"/data/temp/file.bin", false, false},  // prefixes keep case
        {"/data/Tem", false, false},
        {"/home/Ann/Chosen.TXT", false, true},
        {"/home/ann/chosen.txt", false, true},
        {"/HOME/ANN/CHOSEN.TXT", false, true},
        {"/home/ann/chosen.txt2", false, false},  // the whole text only
        {"/home/ann/chosen.tx", false, false},
        {"/home/\xc3\xa9t\xc3\xa9.txt", false, true},  // "été.txt"
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringFilterList_Match(list, c.text), c.match);
        EXPECT_EQ(StringFilterList_MatchAny(list, c.text), c.matchAny);
    }
    EXPECT_FALSE(StringFilterList_Match(list, nullptr));
    EXPECT_FALSE(StringFilterList_MatchAny(list, nullptr));
    StringFilterList_Clear(list);
    EXPECT_FALSE(StringFilterList_MatchAny(list, "/data/Temp"));
}

}  // namespace string_filter_list
