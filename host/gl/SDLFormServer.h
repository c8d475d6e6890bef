// The host's boxes and forms at the X server, over SDL's connection: where
// the keyboard is, a window marked as a dialog owned by another, raised
// without taking the focus, and the keys the server holds and lets go.
// Off X each answers "unknown" (false, -1) or does what SDL alone does.
#pragma once

#include <SDL.h>

#include "host/gl/SDLWindowServer.h"

// Whether the server's keyboard focus is on one of `windows` (null entries
// are none), or, where the focus follows the pointer, the window under it is.
bool SDLFormServer_FocusOnOneOf(SDL_Window* const* windows, int count);

// Whether the server's keyboard focus is on no window at all (as it is
// once the window that had it is gone, where nobody gives it on), asked on
// the connection of `any` of SDL's windows.
bool SDLFormServer_FocusNowhere(SDL_Window* any);

// The server's word that the window was unmapped, put back at the head of
// the events its connection holds, as if it had just come: for a window
// another client destroyed, whose real word SDL may have taken otherwise.
void SDLFormServer_PutBackUnmap(SDL_Window* window);

// The form's window as the window manager sees it: a dialog, kept above the
// window that owns it. Off X nothing is marked.
void SDLFormServer_MarkOwned(SDL_Window* form, SDL_Window* owner);
// The window raised over its siblings, the focus left where it is (SDL's
// raise also asks a window manager to make it the active window).
void SDLFormServer_RaiseOnly(SDL_Window* window);
// Return, keypad Enter and Escape as the X server holds them now: SDL
// forgets a key held when a window it had the focus of goes, and presses it
// again when the next takes the focus. False off X.
bool SDLFormServer_Holds(SDL_Window* window, bool held[3]);
// The server's key event or keymap an SDL_SYSWMEVENT carries, whichever of
// the connection's windows it names: kKeyPress or kKeyRelease with the
// keycode and time, kKeymap with the keys; else kOther. Off X, kOther.
SDLServerEvent SDLFormServer_KeyboardEventOf(const SDL_Event& e);
// Which of Return, keypad Enter and Escape the server's event (an
// SDL_SYSWMEVENT) lets go in the window: 0, 1, 2, else -1. SDL passes no
// release of a key it did not see pressed (one held since before the window
// took the focus, its repeat stopped by another key); the server's own does.
int SDLFormServer_Release(const SDL_Event& e, SDL_Window* window);
