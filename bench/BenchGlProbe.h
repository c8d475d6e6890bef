// Whether a window with a GL 3.3 core context opens here: the GL benchmarks
// run only where one does. SDL's video stays initialised when it does.
#pragma once

#include <SDL.h>

namespace benchgl {

// `resetAttributes`: the context attributes go back to SDL's defaults after
// the probe, so the windows the program opens next start from them.
inline bool CanOpenGlWindow(bool resetAttributes) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (resetAttributes) SDL_GL_ResetAttributes();
    if (!context) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return context != nullptr;
}

}  // namespace benchgl
