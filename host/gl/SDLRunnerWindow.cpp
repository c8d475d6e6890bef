#include "host/gl/SDLRunnerWindow.h"

#include <SDL.h>

#include "host/gl/GLGPUDevice.h"

bool SDLDesktop_Mode(int32_t* width, int32_t* height, int32_t* bytesPerPixel, int32_t* refreshHz) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_DisplayMode mode;
    bool ok = SDL_GetDesktopDisplayMode(0, &mode) == 0;
    if (ok) {
        if (width) *width = mode.w;
        if (height) *height = mode.h;
        if (bytesPerPixel) *bytesPerPixel = static_cast<int32_t>(SDL_BYTESPERPIXEL(mode.format));
        if (refreshHz) *refreshHz = mode.refresh_rate;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

SDLRunnerWindow::~SDLRunnerWindow() { Destroy(); }

bool SDLRunnerWindow::Create(int32_t width, int32_t height) {
    Destroy();
    if (width <= 0 || height <= 0) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // The pixel format is chosen with the window, so the context's wishes go first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    m_window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!m_window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    GLGPUDevice_SetWindow(m_window);
    return true;
}

void SDLRunnerWindow::Destroy() {
    if (!m_window) return;
    if (GLGPUDevice_Window() == m_window) GLGPUDevice_SetWindow(nullptr);
    SDL_DestroyWindow(m_window);
    m_window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SDLRunnerWindow::Show() {
    if (m_window) SDL_ShowWindow(m_window);
}

void SDLRunnerWindow::Focus() {
    if (m_window) SDL_RaiseWindow(m_window);
}

void SDLRunnerWindow::PostQuit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

bool SDLRunnerWindow::PumpMessages() {
    if (!m_window) return true;
    bool running = true;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_QUIT) running = false;
    return running;
}

bool SDLRunnerWindow::IsActive() {
    return !m_window || (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) == 0;
}

void SDLRunnerWindow::ClientSize(int32_t* width, int32_t* height) {
    int w = 0, h = 0;
    if (m_window) SDL_GetWindowSize(m_window, &w, &h);
    *width = w;
    *height = h;
}

void SDLRunnerWindow::SetCursor(int32_t cursor) {
    if (m_window) SDL_ShowCursor(cursor == -1 ? SDL_DISABLE : SDL_ENABLE);
}

void SDLRunnerWindow::ShowMessageBox(const char* text) {
    if (m_window && SDL_GetNumVideoDisplays() > 0 &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, SDL_GetWindowTitle(m_window), text ? text : "", m_window) == 0)
        return;
    IRunnerWindow::ShowMessageBox(text);
}
