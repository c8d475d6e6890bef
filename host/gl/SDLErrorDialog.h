// The error dialog and message boxes over the host's box window
// (SDLMessageBox.h), which lies wholly on the screen it opens on. Neither
// ever blocks when errors are hidden (-noerrors), in a headless run, or when
// there is no display to show a box on.
#pragma once

#include <SDL_messagebox.h>

#include "engine/code/ErrorReport.h"

class SDLRunnerWindow;

// An error box may be shown now: errors are shown, the run is not headless,
// and there is a real display (SDL's offscreen and dummy drivers are none).
bool SDLDialog_MayBlock();
// One of the game's own forms (its message, question, input and file forms,
// modal or not) may be shown now: the run is not headless and there is a
// real display, whether or not errors are shown (-noerrors hides error
// boxes only).
bool SDLDialog_MayShow();

// What shows a box and waits for its answer, as SDL_ShowMessageBox does:
// below 0 when no box could be shown, else 0 with the chosen button's id
// (-1 when the box was closed without one). Tests answer through it.
using SDLMessageBoxRunner = int (*)(const SDL_MessageBoxData* data, int* buttonId);
// Null puts the box window back (SDL's own box where that cannot open);
// returns the previous runner.
SDLMessageBoxRunner SDLMessageBox_SetRunner(SDLMessageBoxRunner runner);
int SDLMessageBox_Show(const SDL_MessageBoxData* data, int* buttonId);

// Button ids of the error dialog; Abort and Ignore end it with the engine's
// answers, Copy puts the text on the clipboard and Clear forgets the text,
// each leaving the dialog up.
inline constexpr int kErrorButtonAbort = 3;
inline constexpr int kErrorButtonIgnore = 4;
inline constexpr int kErrorButtonCopy = 1063;
inline constexpr int kErrorButtonClear = 1064;

// "Code Error": the form's text with Abort, Ignore (only when the form allows
// it), Copy and Clear, over the window when it has one. When no box may be
// shown, or none can be, the answer is Ignore, as with no dialog at all;
// closing the box answers Ignore when allowed, else Abort.
class SDLErrorDialog final : public IErrorDialog {
public:
    explicit SDLErrorDialog(SDLRunnerWindow* window = nullptr) : m_window(window) {}
    int Run(const ErrorForm& form) override;

private:
    SDLRunnerWindow* m_window;
};
