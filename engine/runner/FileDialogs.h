// The system's open and save file dialogs. The platform has none, so they
// answer through a hook that answers cancelled until one is installed
// (tests answer through it too).
#pragma once

#include <cstdint>

struct FileDialogRequest {
    bool save = false;
    const char* filter = nullptr;       // "text|pattern|text|pattern"; null: none
    const char* defaultName = nullptr;
    const char* folder = nullptr;
    const char* title = nullptr;
};
// Writes the chosen path (UTF-8, zero-terminated, cut to size) and returns
// true; false when cancelled.
using FileDialogHook = bool (*)(const FileDialogRequest& request, char* path, int32_t size);
FileDialogHook Dialog_SetFileDialogHook(FileDialogHook hook);  // returns the old one

// The chosen path in a static buffer, or null when cancelled.
const char* Dialog_GetOpenFileName(const char* filter, const char* defaultName, const char* folder,
                                   const char* title);
const char* Dialog_GetSaveFileName(const char* filter, const char* defaultName, const char* folder,
                                   const char* title);
