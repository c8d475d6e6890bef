// The host's message box: a modal window of its own, drawn with FreeType,
// that shows an SDL_MessageBoxData (caption, text, buttons) wholly on the
// screen it opens on, whatever the text's size: the text wraps to the box's
// width, and a text taller than the screen allows scrolls above the buttons,
// which always show. SDLMessageBox_Show runs it.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "host/gl/SDLFormWindow.h"

// The box's layout and what keys, the wheel and clicks do to it, apart from
// the drawing so it is tested without a display. Return (or Space) presses
// the focused button, first the one marked for Return; Tab and the arrow
// keys left and right move the focus; Escape presses the button marked for
// it, else closes the box; the arrow keys up and down, Page Up, Page Down,
// Home, End and the wheel scroll a text that does not fit.
class MessageBoxForm {
public:
    using Measure = std::function<int(const std::string&)>;
    enum class State { kOpen, kAnswered, kClosed };
    struct Button {
        int id = 0;
        uint32_t flags = 0;
        std::string text;
        FormRect rect{0, 0, 0, 0};
    };

    // Lays the box out for a room of roomWidth x roomHeight pixels.
    MessageBoxForm(const SDL_MessageBoxData& data, int roomWidth, int roomHeight, const Measure& measure);

    State HandleEvent(const SDL_Event& event);
    State Click(int x, int y);
    void Scroll(int lines);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::vector<std::string>& Lines() const { return m_lines; }
    int Top() const { return m_top; }
    int Shown() const { return m_shown; }  // lines in view
    bool Scrolls() const { return m_shown < static_cast<int>(m_lines.size()); }
    const FormRect& TextRect() const { return m_text; }
    const FormRect& BarRect() const { return m_bar; }
    const std::vector<Button>& Buttons() const { return m_buttons; }
    size_t Focus() const { return m_focus; }
    // The pressed button's id; -1 when the box was closed without one.
    int Answer() const { return m_answer; }

private:
    State Press(size_t button);
    int m_width = 0, m_height = 0;
    std::vector<std::string> m_lines;
    int m_top = 0, m_shown = 0;
    FormRect m_text{0, 0, 0, 0}, m_bar{0, 0, 0, 0};
    std::vector<Button> m_buttons;
    size_t m_focus = 0;
    int m_answer = -1;
};

// Shows the box and waits for its answer, as SDL_ShowMessageBox does: below
// 0 when it could not be shown (no video, no font, no window), else 0 with
// the pressed button's id (-1 when closed without one).
int SDLMessageBox_RunWindow(const SDL_MessageBoxData* data, int* buttonId);
