// Fullscreen for an SDL window that also holds where no window manager
// carries the request out: there the window is placed over its display by
// hand, and put back where it stood when it leaves fullscreen.
#pragma once

#include <cstdint>

struct SDL_Window;

// A window manager carries the requests out when it names itself on the root
// window and lists the fullscreen state; where none runs, or one that knows
// no fullscreen state, they are done here. Off X, SDL's own fullscreen holds.

// SDL_SetWindowFullscreen with SDL's flags (0, SDL_WINDOW_FULLSCREEN or
// SDL_WINDOW_FULLSCREEN_DESKTOP); false when SDL refuses. A hidden window
// gets its fullscreen place at once, so it is shown at its final size.
bool SDLWindow_SetFullscreen(SDL_Window* window, uint32_t sdlFlags);

// Places a window that SDL counts as fullscreen over its display when no
// window manager does it (before showing it, say); nothing otherwise.
void SDLWindow_CoverIfFullscreen(SDL_Window* window);

// Lets go of what was kept for a window about to be destroyed.
void SDLWindow_Forget(SDL_Window* window);
