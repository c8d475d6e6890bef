// Lists of texts that allow something: each entry either matches every text
// that begins with it (a prefix entry) or one whole text, letters compared
// without case. The file mapping keeps the files and folders the game may
// read or write outside its own areas in two such lists.
#pragma once

// One entry; the list is a pointer to its head.
struct AllowListEntry {
    AllowListEntry* next;
    char* text;   // owned copy (memory manager)
    bool prefix;  // matches every text that begins with it
};

// Pushes a new entry holding a copy of `text` at the head of the list.
void StringFilterList_Add(AllowListEntry*& list, const char* text, bool prefix);
// True when a prefix entry begins the text: its code points equal the text's
// first ones exactly (case counts).
bool StringFilterList_Match(const AllowListEntry* list, const char* text);
// True when a prefix entry begins the text as for Match, or an entry without
// the prefix flag equals the whole text with the letters compared lower-cased.
bool StringFilterList_MatchAny(const AllowListEntry* list, const char* text);
// Frees every entry and leaves the list empty.
void StringFilterList_Clear(AllowListEntry*& list);
