// The error dialog and message boxes over the host's box window, never
// blocking where none can be shown.
#include "host/gl/SDLErrorDialog.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "engine/code/RunState.h"
#include "host/gl/SDLMessageBox.h"
#include "host/gl/SDLRunnerWindow.h"

namespace {

SDLMessageBoxRunner g_runner = nullptr;

// Before SDL's video starts, a box goes straight to the display the
// environment names, unless SDL is told to draw off screen.
bool NamedDisplay() {
    if (SDLForm_OffscreenDriver(std::getenv("SDL_VIDEODRIVER"))) return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// SDL's box breaks lines at LF only; the dialog text comes with CR LF.
std::string BoxText(const char* text) {
    std::string out;
    if (!text || !*text) return " ";
    for (const char* p = text; *p; ++p)
        if (*p != '\r') out.push_back(*p);
    return out;
}

}  // namespace

bool SDLDialog_MayBlock() { return g_ErrorsShown && SDLDialog_MayShow(); }

bool SDLDialog_MayShow() {
    if (g_Headless) return false;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return NamedDisplay();
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDLForm_OffscreenDriver(driver)) return false;
    return SDL_GetNumVideoDisplays() > 0;
}

SDLMessageBoxRunner SDLMessageBox_SetRunner(SDLMessageBoxRunner runner) {
    return std::exchange(g_runner, runner);
}

int SDLMessageBox_Show(const SDL_MessageBoxData* data, int* buttonId) {
    if (g_runner) return g_runner(data, buttonId);
    if (SDLMessageBox_RunWindow(data, buttonId) == 0) return 0;
    // Without the box's own window (no font, say), SDL's box, placed over
    // the display: over a window it would be shifted by the window's place.
    SDL_MessageBoxData unowned = *data;
    unowned.window = nullptr;
    return SDL_ShowMessageBox(&unowned, buttonId);
}

int SDLErrorDialog::Run(const ErrorForm& form) {
    if (!SDLDialog_MayBlock()) return kErrorDialogIgnore;
    SDL_Window* parent = m_window ? m_window->Handle() : nullptr;
    for (;;) {
        SDL_MessageBoxButtonData buttons[4];
        int count = 0;
        buttons[count++] = {0, kErrorButtonAbort, "Abort"};
        if (form.ignoreAllowed) buttons[count++] = {0, kErrorButtonIgnore, "Ignore"};
        buttons[count++] = {0, kErrorButtonCopy, "Copy"};
        buttons[count++] = {0, kErrorButtonClear, "Clear"};
        // Clear leaves the form without text: the box then shows a blank.
        const std::string text = BoxText(form.text);
        const SDL_MessageBoxData data = {SDL_MESSAGEBOX_ERROR, parent, "Code Error", text.c_str(), count, buttons,
                                         nullptr};
        int chosen = -1;
        if (SDLMessageBox_Show(&data, &chosen) < 0) return kErrorDialogIgnore;
        switch (chosen) {
            case kErrorButtonAbort: return kErrorDialogAbort;
            case kErrorButtonIgnore: return kErrorDialogIgnore;
            case kErrorButtonCopy:
                if (form.text) SDL_SetClipboardText(form.text);
                break;
            case kErrorButtonClear: ErrorForm_ForgetText(); break;
            default: return form.ignoreAllowed ? kErrorDialogIgnore : kErrorDialogAbort;
        }
    }
}
