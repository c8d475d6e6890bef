// The file search's list of found names.
#include "engine/io/FileFind.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "engine/io/SaveAreaWalk.h"

namespace {

// '*' and '?' matching over the whole name; `maskEnd` bounds the mask.
bool Match(const char* mask, const char* maskEnd, const char* name) {
    // Only the last '*' is ever returned to. Mask "*ab" on "aab": 'a' matches, 'b' then fails
    // against the second 'a', so the star takes one more character, the mask goes back to "ab" and
    // the rest matches.
    const char* starMask = nullptr;  // the mask after the last '*' seen
    const char* starName = nullptr;  // where that '*' stopped in the name
    while (*name) {
        // The wildcard is tested before the plain comparison, so a '*' that is part of the name
        // cannot use up the mask's star as an ordinary character.
        if (mask < maskEnd && *mask == '*') {
            starMask = ++mask;
            starName = name;
        } else if (mask < maskEnd && (*mask == '?' || *mask == *name)) {
            ++mask;
            ++name;
        } else if (starMask) {
            mask = starMask;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (mask < maskEnd && *mask == '*') ++mask;
    // The name is used up here, so a mask with something left fails: "ab?" on "ab" stops at the
    // '?'.
    return mask == maskEnd;
}

bool HasWildcard(const char* mask) { return std::strpbrk(mask, "*?") != nullptr; }

// The entry's bits; -1 when it is gone. In the save area a link is passed
// over: nothing may be learnt through it of what lies behind.
int32_t EntryBits(int folder, const char* name, bool inSaveArea) {
    struct stat st;
    // Outside the save area a link is followed first. When its target is missing, the second
    // fstatat reads the link itself, so it is still found, with neither the directory nor the
    // archive bit.
    if (inSaveArea) {
        if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode)) return -1;
    } else if (::fstatat(folder, name, &st, 0) != 0 && ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return -1;
    }
    int32_t bits = 0;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) bits |= kFileAttrReadOnly;
    if (name[0] == '.') bits |= kFileAttrHidden;
    if (S_ISDIR(st.st_mode)) bits |= kFileAttrDirectory;
    else if (S_ISREG(st.st_mode)) bits |= kFileAttrArchive;
    return bits & kFileAttrMask;
}

// Calls visit(name, bits) for each entry the pattern finds, until it
// returns false. A mask without wildcards names one entry.
template <typename Visit>
void Search(const char* pattern, Visit visit) {
    if (!pattern || !*pattern) return;
    const char* slash = std::strrchr(pattern, '/');
    const char* mask = slash ? slash + 1 : pattern;
    if (!*mask) return;
    char folderPath[4096];
    if (!slash) {
        folderPath[0] = '.';
        folderPath[1] = '\0';
    } else {
        const size_t n = slash == pattern ? 1 : size_t(slash - pattern);
        if (n >= sizeof folderPath) return;
        std::memcpy(folderPath, pattern, n);
        folderPath[n] = '\0';
    }
    const int folder = SaveArea_OpenFolder(folderPath);
    if (folder < 0) return;
    const bool inSaveArea = SaveArea_Holds(folderPath, true);
    if (!HasWildcard(mask)) {
        const int32_t bits = EntryBits(folder, mask, inSaveArea);
        if (bits >= 0) visit(mask, bits);
        ::close(folder);
        return;
    }
    // closedir also closes the descriptor given to fdopendir. The listing therefore gets a
    // duplicate, and `folder` stays open for the EntryBits calls in the loop and is closed
    // separately.
    const int listing = ::dup(folder);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0) ::close(listing);
        ::close(folder);
        return;
    }
    const size_t maskLength = std::strlen(mask);
    // "readme.*" is also tried as "readme", and "*.*" as "*". The shorter mask is just an earlier
    // maskEnd, so no copy is needed.
    const bool dotStar = maskLength >= 2 && std::strcmp(mask + maskLength - 2, ".*") == 0;
    while (dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        if (!Match(mask, mask + maskLength, name) && !(dotStar && Match(mask, mask + maskLength - 2, name)))
            continue;
        // An entry deleted between the listing and this call gives -1 and is passed over without
        // ending the search.
        const int32_t bits = EntryBits(folder, name, inSaveArea);
        if (bits >= 0 && !visit(name, bits)) break;
    }
    ::closedir(dir);
    ::close(folder);
}

}  // namespace

bool FileFind_MatchWildcard(const char* mask, const char* name) {
    if (!mask || !name) return false;
    const size_t n = std::strlen(mask);
    if (Match(mask, mask + n, name)) return true;
    return n >= 2 && std::strcmp(mask + n - 2, ".*") == 0 && Match(mask, mask + n - 2, name);
}

bool FileFind_PassesFilter(int32_t entryBits, int32_t request) {
    entryBits &= kFileAttrMask;
    if (entryBits & kFileAttrDirectory) return (request & kFileAttrDirectory) != 0;
    // A request of 0 or 16 lets every plain file through, while 1 lets through only read-only
    // ones, since 32 & 1 is 0. The request is not masked, so 128 alone counts as another bit and
    // no plain file passes.
    if ((request & ~kFileAttrDirectory) == 0) return true;
    return (entryBits & request) != 0;
}

int32_t FileFind_Collect(FileFindList* list, const char* savePattern, const char* bundlePattern, int32_t attributes) {
    if (!list) return 0;
    int32_t added = 0;
    auto add = [&](const char* name, int32_t bits) {
        if (FileFind_PassesFilter(bits, attributes) && FileFind_AddName(list, name)) ++added;
        return true;
    };
    Search(savePattern, add);
    Search(bundlePattern, add);
    return added;
}

int32_t File_GetAttributes(const char* path) {
    int32_t found = 0;
    Search(path, [&](const char*, int32_t bits) {
        found = bits;
        return false;
    });
    return found;
}

const char* FileFind_AddName(FileFindList* list, const char* name) {
    if (!list || !name) return nullptr;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return nullptr;
    for (int32_t i = 0; i < list->count; ++i)
        if (std::strcmp(list->names[i], name) == 0) return nullptr;
    if (list->count == INT32_MAX) return nullptr;

    const size_t length = std::strlen(name) + 1;
    // The copy and the new array are both allocated before the list is touched, so a failure at
    // either step has nothing to undo in it.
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
    // Only the old pointer array is freed; the names it pointed to now hang from the new one.
    std::free(list->names);
    list->names = grown;
    ++list->count;
    return copy;
}

void FileFind_ListClear(FileFindList* list) {
    if (!list) return;
    for (int32_t i = 0; i < list->count; ++i) std::free(list->names[i]);
    std::free(list->names);
    list->names = nullptr;
    list->count = 0;
    list->position = 0;
}
