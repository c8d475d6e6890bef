// Fullscreen for an SDL window that also holds where no window manager
// carries the request out (none runs, or one that knows no fullscreen state):
// there the window is placed over its whole display by hand, and put back
// where it stood when it leaves fullscreen.
#pragma once

#include <cstdint>

struct SDL_Window;

// Whether the window manager of the window's display takes fullscreen
// requests (it names itself on the root window and lists the fullscreen
// state); false without one, and for a display that is not an X server's,
// where SDL's own fullscreen is trusted.
bool SDLWindow_ManagerDoesFullscreen(SDL_Window* window);

// SDL_SetWindowFullscreen with SDL's flags (0, SDL_WINDOW_FULLSCREEN or
// SDL_WINDOW_FULLSCREEN_DESKTOP); false when SDL refuses. A hidden window
// gets its fullscreen place at once, so it is shown at its final size.
bool SDLWindow_SetFullscreen(SDL_Window* window, uint32_t sdlFlags);

// Places a window that SDL counts as fullscreen over its display when no
// window manager does it (before showing it, say); nothing otherwise.
void SDLWindow_CoverIfFullscreen(SDL_Window* window);

// Lets go of what was kept for a window about to be destroyed.
void SDLWindow_Forget(SDL_Window* window);

// The window's own rectangle on the X server as the server has it (not as
// SDL last heard of it), and whether it is mapped; false off X.
bool SDLWindow_ServerRect(SDL_Window* window, int32_t rect[4], bool* mapped);
