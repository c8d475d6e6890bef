// The main window in least form: an SDL window the GL device draws into.
// It is created hidden with the GL attributes the device's 3.3 core context
// needs, and registered as the window the next GL device is made for.
#pragma once

#include <cstdint>

#include "engine/runner/RunnerHost.h"

struct SDL_Window;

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
    void SetCursor(int32_t cursor) override;
    // A message box while there is a window on a display; else the console.
    void ShowMessageBox(const char* text) override;

    SDL_Window* Handle() const { return m_window; }

private:
    SDL_Window* m_window = nullptr;
};
