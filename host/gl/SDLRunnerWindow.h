// The main window in least form: an SDL window the GL device draws into.
// It is created hidden with the GL attributes the device's 3.3 core context
// needs, and registered as the window the next GL device is made for.
#pragma once

#include <cstdint>

#include "engine/runner/RunnerHost.h"

struct SDL_Window;
struct SDL_Cursor;

// The desktop mode of the first display (its depth in bytes per pixel, as
// SDL counts it); false when there is no display to read.
bool SDLDesktop_Mode(int32_t* width, int32_t* height, int32_t* bytesPerPixel, int32_t* refreshHz);

class SDLRunnerWindow final : public IRunnerWindow {
public:
    ~SDLRunnerWindow() override;
    bool Create(int32_t width, int32_t height) override;
    void Destroy() override;
    void Show() override;
    void Focus() override;
    void PostQuit() override;
    bool PumpMessages() override;
    bool IsActive() override;
    void ClientSize(int32_t* width, int32_t* height) override;
    // SDL's system cursors; where SDL has no such shape, the nearest one.
    void SetCursor(int32_t cursor) override;
    bool ClientPosition(int32_t* x, int32_t* y) override;
    void SetClientPosition(int32_t x, int32_t y) override;
    bool FrameExtents(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) override;
    void SetClientSize(int32_t width, int32_t height, bool centre, bool fullscreen) override;
    void SetTitle(const char* utf8) override;
    void SetSizeLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight) override;
    // Device 0 is the system mouse; the others are not tracked.
    bool MousePosition(int32_t device, int32_t* x, int32_t* y) override;
    void WarpMouse(int32_t x, int32_t y) override;
    bool DesktopMousePosition(int32_t* x, int32_t* y) override;
    bool WarpMouseDesktop(int32_t x, int32_t y) override;
    int32_t DisplayCount() override;
    int32_t WindowDisplay() override;
    bool DisplayBounds(int32_t display, int32_t rect[4]) override;
    // The window's fullscreen display mode, one the display lists.
    bool SetDisplayMode(int32_t width, int32_t height, int32_t refreshHz, int32_t bitsPerPixel,
                        bool testOnly) override;
    // A message box while there is a window on a display; else the console.
    void ShowMessageBox(const char* text) override;

    SDL_Window* Handle() const { return m_window; }

private:
    SDL_Window* m_window = nullptr;
    SDL_Cursor* m_cursors[15] = {};  // by SDL's system cursor, made on first use
};
