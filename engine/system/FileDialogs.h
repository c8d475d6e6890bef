// The system's open and save file dialogs. They answer through a hook: the
// runner installs one that asks the platform's dialog forms in runs with a
// window (Dialog_AskFormsForFile); with none (headless, no display) every
// dialog answers cancelled. Tests answer through it too.
#pragma once

#include <cstdint>

struct FileDialogRequest {
    bool save = false;
    const char* filter = nullptr;       // "text|pattern|text|pattern"; null: none
    const char* defaultName = nullptr;
    const char* folder = nullptr;
    const char* title = nullptr;
    // The save dialog's default extension (see Dialog_DefaultExtension); "" for open.
    const char* defaultExtension = "";
};

// The longest default name kept, in bytes (a whole character is never cut).
inline constexpr int32_t kDialogDefaultNameMax = 259;

// The save dialog's default extension: the text after the first "." that
// follows the first "|" of the filter, up to the next ";" or "|". None ("")
// when there is no such text or it holds a wildcard ("*.*").
void Dialog_DefaultExtension(const char* filter, char* out, int32_t size);
// Writes the chosen path (UTF-8, zero-terminated, cut to size) and returns
// true; false when cancelled.
using FileDialogHook = bool (*)(const FileDialogRequest& request, char* path, int32_t size);
FileDialogHook Dialog_SetFileDialogHook(FileDialogHook hook);  // returns the old one

// The chosen path in a static buffer, or null when cancelled. The save
// dialog appends the default extension to a chosen name that has none. The
// current folder is the same afterwards, whatever the hook did.
const char* Dialog_GetOpenFileName(const char* filter, const char* defaultName, const char* folder,
                                   const char* title);
const char* Dialog_GetSaveFileName(const char* filter, const char* defaultName, const char* folder,
                                   const char* title);
