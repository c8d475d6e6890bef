// The X side of SDLWindowServer, for the host's other X code: one reader of
// a window's properties, whose errors (the window gone meanwhile) stay its
// own, and the walk up from a window to the top-level one that holds it.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

// Up to `most` 32-bit values of a window's property of the given type; how
// many (0 where the window is gone or holds no such property).
int32_t SDLServer_ReadLongs(Display* d, Window w, const char* name, Atom type, long* values, int32_t most);

// The top-level window that holds `w` (a manager's frame), `w` itself when
// none does. Where a step up cannot be read (a window gone meanwhile), the
// last window reached, and `read` (when given) false. Errors go to the
// handler in force.
Window SDLServer_TopLevel(Display* d, Window w, bool* read = nullptr);
