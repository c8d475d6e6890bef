// The file search's list of found names.
#include "engine/runner/FileFind.h"

#include <cstdlib>
#include <cstring>

const char* FileFind_AddName(FileFindList* list, const char* name) {
    if (!list || !name) return nullptr;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return nullptr;
    for (int32_t i = 0; i < list->count; ++i)
        if (std::strcmp(list->names[i], name) == 0) return nullptr;
    if (list->count == INT32_MAX) return nullptr;

    const size_t length = std::strlen(name) + 1;
    char* copy = static_cast<char*>(std::malloc(length));
    if (!copy) return nullptr;
    std::memcpy(copy, name, length);
    // A new array of exactly one more entry: searches list few names, and the
    // list keeps no spare capacity.
    const size_t entries = size_t(list->count) + 1;
    char** grown = static_cast<char**>(std::malloc(entries * sizeof(char*)));
    if (!grown) {
        std::free(copy);
        return nullptr;
    }
    if (list->count > 0) std::memcpy(grown, list->names, size_t(list->count) * sizeof(char*));
    grown[list->count] = copy;
    std::free(list->names);
    list->names = grown;
    ++list->count;
    return copy;
}

void FileFind_Clear(FileFindList* list) {
    if (!list) return;
    for (int32_t i = 0; i < list->count; ++i) std::free(list->names[i]);
    std::free(list->names);
    list->names = nullptr;
    list->count = 0;
    list->position = 0;
}
