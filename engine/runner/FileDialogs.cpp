// File dialogs through their hook (first form).
#include "engine/runner/FileDialogs.h"

namespace {
FileDialogHook g_hook = nullptr;
// Open and save share this buffer, so a returned path holds only until the next request that
// reaches a hook.
char g_path[4096];

const char* Ask(bool save, const char* filter, const char* name, const char* folder, const char* title) {
    if (!g_hook) return nullptr;
    FileDialogRequest r{save, filter, name, folder, title};
    // Emptied first, so a hook that answers true without writing gives an empty path, not the
    // previous one.
    g_path[0] = '\0';
    if (!g_hook(r, g_path, static_cast<int32_t>(sizeof g_path))) return nullptr;
    // Ends the text even when the hook filled all 4096 bytes.
    g_path[sizeof g_path - 1] = '\0';
    return g_path;
}
}  // namespace

FileDialogHook Dialog_SetFileDialogHook(FileDialogHook hook) {
    FileDialogHook old = g_hook;
    g_hook = hook;
    return old;
}

const char* Dialog_GetOpenFileName(const char* filter, const char* defaultName, const char* folder,
                                   const char* title) {
    return Ask(false, filter, defaultName, folder, title);
}

const char* Dialog_GetSaveFileName(const char* filter, const char* defaultName, const char* folder,
                                   const char* title) {
    return Ask(true, filter, defaultName, folder, title);
}
