// The allow lists of prefix and whole-text entries, compared without case.
#include "engine/io/StringFilterList.h"

#include <cstring>

#include "engine/code/Utf8.h"
#include "engine/platform/MemoryManager.h"

// Builds singly linked lists that the caller holds by their head pointer; a new entry goes in
// front, so the match functions test the newest first, and clearing frees each text and its entry.
void StringFilterList_Add(AllowListEntry*& list, const char* text, bool prefix) {
    if (!text) text = "";
    auto* entry = static_cast<AllowListEntry*>(MM_ALLOC(sizeof(AllowListEntry), true));
    const size_t size = std::strlen(text) + 1;
    entry->text = static_cast<char*>(MM_ALLOC(size, false));
    std::memcpy(entry->text, text, size);
    entry->prefix = prefix;
    entry->next = list;
    list = entry;
}

namespace {

bool BeginsWith(const AllowListEntry* entry, const char* text) {
    // The count comes from the entry, so what follows in the text is ignored: "save/" against
    // "save/a.txt" compares five characters.
    return UTF8_CompareN(text, entry->text, UTF8_Length(entry->text)) == 0;
}

}  // namespace

bool StringFilterList_Match(const AllowListEntry* list, const char* text) {
    if (!text) return false;
    // Whole-text entries are passed over here, even one equal to the text.
    for (const AllowListEntry* e = list; e; e = e->next)
        if (e->prefix && BeginsWith(e, text)) return true;
    return false;
}

bool StringFilterList_MatchAny(const AllowListEntry* list, const char* text) {
    if (!text) return false;
    for (const AllowListEntry* e = list; e; e = e->next) {
        if (e->prefix ? BeginsWith(e, text) : UTF8_CompareNoCase(e->text, text) == 0) return true;
    }
    return false;
}

void StringFilterList_Clear(AllowListEntry*& list) {
    while (list) {
        // Read first, because the entry holding the link is freed below.
        AllowListEntry* next = list->next;
        MM_FREE(list->text);
        MM_FREE(list);
        list = next;
    }
}
