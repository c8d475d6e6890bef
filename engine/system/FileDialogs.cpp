// File dialogs through their hook.
#include "engine/system/FileDialogs.h"

#include <unistd.h>

#include <cstring>
#include <utility>

namespace {

FileDialogHook g_hook = nullptr;
// Both dialogs answer in this one buffer, so the next dialog that reaches the hook overwrites the
// text behind a pointer returned earlier.
char g_path[4096];
char g_defaultName[kDialogDefaultNameMax + 1];

// The default name cut to the buffer, back to the start of a UTF-8 character.
void CopyDefaultName(const char* name) {
    size_t n = name ? std::strlen(name) : 0;
    if (n > static_cast<size_t>(kDialogDefaultNameMax)) {
        // If a three-byte character starts at byte 258, name[259] is a continuation byte, so n
        // steps back to 258 and the character is dropped whole.
        n = kDialogDefaultNameMax;
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    }
    if (n > 0) std::memcpy(g_defaultName, name, n);
    g_defaultName[n] = '\0';
}

// A name typed without an extension takes the default one, as the save
// dialog does.
void AppendExtension(const char* extension) {
    if (!*extension) return;
    const char* slash = std::strrchr(g_path, '/');
    const char* base = slash ? slash + 1 : g_path;
    // Only the part after the last slash counts: "/a.b/save" still gets the extension, while
    // "save." and ".save" already hold a dot and stay as they are.
    if (!*base || std::strchr(base, '.')) return;
    const size_t used = std::strlen(g_path);
    const size_t extra = std::strlen(extension) + 1;
    // The count in extra includes the terminator, and the dot needs one byte more. A path without
    // room for all of it is left unextended rather than cut.
    if (used + extra >= sizeof g_path) return;
    g_path[used] = '.';
    std::memcpy(g_path + used + 1, extension, extra);
}

const char* Ask(bool save, const char* filter, const char* name, const char* folder, const char* title) {
    if (!g_hook) return nullptr;
    CopyDefaultName(name);
    char extension[64] = "";
    if (save) Dialog_DefaultExtension(filter, extension, static_cast<int32_t>(sizeof extension));
    char saved[4096];
    const bool haveSaved = ::getcwd(saved, sizeof saved) != nullptr;
    FileDialogRequest r{save, filter ? filter : "", g_defaultName, folder, title, extension};
    // Emptied first, so a hook that returns true without writing gives "" and not the previous
    // answer.
    g_path[0] = '\0';
    const bool chosen = g_hook(r, g_path, static_cast<int32_t>(sizeof g_path));
    if (haveSaved && ::chdir(saved) != 0) {
        // The folder went away meanwhile: nothing to go back to.
    }
    if (!chosen) return nullptr;
    // Must come before AppendExtension, which measures the path with strlen; a hook may have
    // filled the buffer to its last byte.
    g_path[sizeof g_path - 1] = '\0';
    if (save) AppendExtension(extension);
    return g_path;
}

}  // namespace

void Dialog_DefaultExtension(const char* filter, char* out, int32_t size) {
    if (size <= 0) return;
    out[0] = '\0';
    const char* bar = filter ? std::strchr(filter, '|') : nullptr;
    // Searching past the bar skips dots in the label: "v1.0 text|*.txt;*.doc" gives "txt".
    const char* dot = bar ? std::strchr(bar + 1, '.') : nullptr;
    if (!dot) return;
    ++dot;
    const size_t n = std::strcspn(dot, ";|");
    if (n == 0 || n >= static_cast<size_t>(size)) return;
    for (size_t i = 0; i < n; ++i) {
        if (dot[i] == '*' || dot[i] == '?') return;
    }
    std::memcpy(out, dot, n);
    out[n] = '\0';
}

FileDialogHook Dialog_SetFileDialogHook(FileDialogHook hook) {
    return std::exchange(g_hook, hook);
}

const char* Dialog_GetOpenFileName(const char* filter, const char* defaultName, const char* folder,
                                   const char* title) {
    return Ask(false, filter, defaultName, folder, title);
}

const char* Dialog_GetSaveFileName(const char* filter, const char* defaultName, const char* folder,
                                   const char* title) {
    return Ask(true, filter, defaultName, folder, title);
}
