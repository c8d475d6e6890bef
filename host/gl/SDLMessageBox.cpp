// The host's message box window: layout, keys and clicks, drawing, and the
// modal run.
#include "host/gl/SDLMessageBox.h"

#include <algorithm>

#include "host/gl/SDLDialogForms.h"

namespace {

// All in pixels, except kWheelLines, which counts lines of text for one notch of the wheel.
constexpr int kLeastWidth = 240;
constexpr int kMostWidth = 640;
constexpr int kButtonGap = 8;
constexpr int kBarWidth = 12;
constexpr int kBarGap = 4;
constexpr int kWheelLines = 3;

}  // namespace

// Works from widths to heights: the buttons and the longest line set the box's width, the width
// sets the wrapping, and the count of wrapped lines sets the height and so the buttons' y.
// `measure` is used only during construction and is not kept.
MessageBoxForm::MessageBoxForm(const SDL_MessageBoxData& data, int roomWidth, int roomHeight,
                               const Measure& measure) {
    // A null message or label becomes an empty string, since std::string must not be built from a
    // null pointer.
    const std::string text = data.message ? data.message : "";
    for (int i = 0; i < data.numbuttons; ++i) {
        Button b;
        b.id = data.buttons[i].buttonid;
        b.flags = data.buttons[i].flags;
        b.text = data.buttons[i].text ? data.buttons[i].text : "";
        b.rect.w = std::max(kFormButtonWidth, measure(b.text) + 24);
        b.rect.h = kFormButtonHeight;
        // Taken before the push, the size is this button's own index. Where several are marked for
        // Return, the last one gets the focus; with none marked it stays on the first.
        if (b.flags & SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) m_focus = m_buttons.size();
        m_buttons.push_back(b);
    }
    int row = 0;
    // The gap is added only once row is above 0, so it falls between buttons: widths 80 and 100
    // give 80 + 108 = 188.
    for (const Button& b : m_buttons) row += b.rect.w + (row > 0 ? kButtonGap : 0);

    // As wide as the text's longest line (or the buttons), within the room.
    int natural = 0;
    for (const std::string& line : SDLForm_SplitLines(text)) natural = std::max(natural, measure(line));
    const int most = std::max(1, std::min(kMostWidth, roomWidth));
    // The room's limit is applied last and so beats kLeastWidth: in a room 200 wide the box is
    // 200, not 240.
    m_width = std::clamp(std::max({natural + 2 * kFormPad, row + 2 * kFormPad, kLeastWidth}), 1, most);
    // Buttons too wide together for the room share it.
    if (row + 2 * kFormPad > m_width && !m_buttons.empty()) {
        const int n = static_cast<int>(m_buttons.size());
        // The division rounds down, so row is summed anew to keep the buttons flush right: three
        // buttons in 300 pixels get (300 - 16) / 3 = 94 each, a row of 298.
        const int each = std::max(1, (m_width - 2 * kFormPad - (n - 1) * kButtonGap) / n);
        for (Button& b : m_buttons) b.rect.w = each;
        row = n * each + (n - 1) * kButtonGap;
    }

    // All the height that is not text: the padding above it, between it and the buttons, and below
    // them, plus the button row.
    const int around = kFormPad + kFormPad + kFormButtonHeight + kFormPad;
    const int textWidth = m_width - 2 * kFormPad;
    m_lines = SDLDialog_WrapText(text, textWidth, measure);
    m_shown = static_cast<int>(m_lines.size());
    if (around + m_shown * kFormTextLine > roomHeight) {
        // Too tall for the room: the text scrolls beside a bar.
        m_lines = SDLDialog_WrapText(text, textWidth - kBarWidth - kBarGap, measure);
        // At least one line stays in view, even if that makes the box taller than the room.
        m_shown = std::clamp((roomHeight - around) / kFormTextLine, 1, static_cast<int>(m_lines.size()));
        m_bar = {m_width - kFormPad - kBarWidth, kFormPad, kBarWidth, m_shown * kFormTextLine};
    }
    // Scrolls() compares m_shown with m_lines, so both must be final by here.
    m_text = {kFormPad, kFormPad, textWidth - (Scrolls() ? kBarWidth + kBarGap : 0), m_shown * kFormTextLine};
    m_height = around + m_shown * kFormTextLine;

    // The row of buttons at the bottom, to the right, in the order given.
    int x = m_width - kFormPad - row;
    const int y = m_height - kFormPad - kFormButtonHeight;
    for (Button& b : m_buttons) {
        b.rect.x = x;
        b.rect.y = y;
        x += b.rect.w + kButtonGap;
    }
}

void MessageBoxForm::Scroll(int lines) {
    // Stops at both ends, so callers may overshoot: with 30 lines and 10 shown, End asks for 30
    // more and lands on 20. A text that fits has an upper bound of 0 and never moves.
    m_top = std::clamp(m_top + lines, 0, std::max(0, static_cast<int>(m_lines.size()) - m_shown));
}

MessageBoxForm::State MessageBoxForm::Press(size_t button) {
    // Also covers a box without buttons, where m_focus is 0 but names nothing: Return then leaves
    // the box open.
    if (button >= m_buttons.size()) return State::kOpen;
    m_answer = m_buttons[button].id;
    return State::kAnswered;
}

MessageBoxForm::State MessageBoxForm::Click(int x, int y) {
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].rect.Contains(x, y)) return Press(i);
    // On the bar: a page towards the click.
    if (Scrolls() && m_bar.Contains(x, y)) {
        const int total = static_cast<int>(m_lines.size());
        const int thumb = m_bar.y + m_bar.h * m_top / total;
        Scroll(y < thumb ? -m_shown : m_shown);
    }
    return State::kOpen;
}

MessageBoxForm::State MessageBoxForm::HandleEvent(const SDL_Event& event) {
    const size_t n = m_buttons.size();
    switch (event.type) {
        case SDL_KEYDOWN:
            switch (event.key.keysym.sym) {
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                case SDLK_SPACE: return Press(m_focus);
                case SDLK_ESCAPE:
                    // The first button marked for Escape wins, in the order given.
                    for (size_t i = 0; i < n; ++i)
                        if (m_buttons[i].flags & SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT) return Press(i);
                    m_answer = -1;
                    return State::kClosed;
                case SDLK_TAB:
                    // Tab wraps round, while the arrows stop at the ends. Adding n before taking 1
                    // keeps the unsigned index from underflowing: from 0 of 3, Shift+Tab gives (0
                    // + 3 - 1) % 3 = 2.
                    if (n > 0) m_focus = (event.key.keysym.mod & KMOD_SHIFT) ? (m_focus + n - 1) % n : (m_focus + 1) % n;
                    break;
                case SDLK_RIGHT:
                    if (n > 0 && m_focus + 1 < n) ++m_focus;
                    break;
                case SDLK_LEFT:
                    if (m_focus > 0) --m_focus;
                    break;
                case SDLK_UP: Scroll(-1); break;
                case SDLK_DOWN: Scroll(1); break;
                case SDLK_PAGEUP: Scroll(-m_shown); break;
                case SDLK_PAGEDOWN: Scroll(m_shown); break;
                case SDLK_HOME: Scroll(-static_cast<int>(m_lines.size())); break;
                case SDLK_END: Scroll(static_cast<int>(m_lines.size())); break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) return Click(event.button.x, event.button.y);
            break;
        case SDL_MOUSEWHEEL: {
            // SDL counts a turn away from the user as positive and reports flipped wheels with the
            // sign reversed. Scroll counts downwards, hence the minus below: one notch up moves -3
            // lines.
            const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            Scroll(-notches * kWheelLines);
            break;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                m_answer = -1;
                return State::kClosed;
            }
            break;
        default: break;
    }
    return State::kOpen;
}

namespace {

// Repaints the whole canvas from the form's present state, so no trace of an earlier focus or
// scroll position has to be erased.
void DrawBox(SDL_Surface* canvas, FormFont& font, const MessageBoxForm& box) {
    FormFill(canvas, {0, 0, canvas->w, canvas->h}, 0xF0F0F0);
    const FormRect& text = box.TextRect();
    const auto& lines = box.Lines();
    for (int i = 0; i < box.Shown(); ++i) {
        const size_t line = static_cast<size_t>(box.Top() + i);
        if (line >= lines.size()) break;
        font.Draw(canvas, text.x, text.y + i * kFormTextLine + 2, lines[line], 0x000000, text.x + text.w);
    }
    if (box.Scrolls())
        FormScrollBar(canvas, box.BarRect(), box.Top(), box.Shown(), static_cast<int>(lines.size()));
    const auto& buttons = box.Buttons();
    for (size_t i = 0; i < buttons.size(); ++i)
        FormButton(canvas, font, buttons[i].rect, buttons[i].text, i == box.Focus());
}

}  // namespace

// The font comes first because the layout measures with it, and the layout comes before the window
// because it gives the window's size. On a failure *buttonId is left untouched.
int SDLMessageBox_RunWindow(const SDL_MessageBoxData* data, int* buttonId) {
    if (!data) return -1;
    FormFont font;
    if (!font.Ok()) return -1;
    FormWindow window;
    if (!window.VideoUp()) return -1;
    const SDL_Rect area = SDLForm_Area(data->window);
    const SDL_Rect room = SDLForm_Room(area);
    MessageBoxForm box(*data, room.w, room.h, [&font](const std::string& text) { return font.Width(text); });
    if (!window.Open(data->title, SDLForm_FitRect(area, box.Width(), box.Height()), data->window)) return -1;
    // The first picture is drawn here, as the loop draws only after an event.
    DrawBox(window.Canvas(), font, box);
    window.Present();
    MessageBoxForm::State state = MessageBoxForm::State::kOpen;
    SDL_Event e;
    while (state == MessageBoxForm::State::kOpen) {
        // The game asked to close: as if the box were closed.
        if (!window.Next(&e)) break;
        state = box.HandleEvent(e);
        DrawBox(window.Canvas(), font, box);
        window.Present();
    }
    // When the loop was left by the break, no button was pressed and the answer is still its
    // initial -1; the call returns 0 all the same, as the box was shown.
    if (buttonId) *buttonId = box.Answer();
    return 0;
}
