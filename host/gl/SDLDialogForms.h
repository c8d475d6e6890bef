// The dialog forms over SDL: the modal question is a message box
// (SDLMessageBox_Show); the modal input and file forms are a small modal
// window of their own (prompt, edit line, a folder's list, OK and Cancel)
// drawn with FreeType from a system font and fed by SDL's text input, each
// wholly on the screen it opens on (a prompt too long for it scrolls, a
// folder's list shows fewer rows); the asynchronous dialogs are modeless
// forms of the same make (SDLModelessForm.h). They are the game's own, not
// error boxes: each shows where SDLDialog_MayShow allows it, errors hidden
// or not; none shows, and nothing blocks, in a headless run or without a
// display.
#pragma once

#include <SDL_events.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/system/Dialogs.h"
#include "host/gl/SDLFormWindow.h"

class SDLRunnerWindow;
class ModelessForm;

// The edit lines of a form and what keys, typed text and clicks do to them:
// typed text goes to the focused line up to its byte limit (never half a
// character), Backspace takes the last character, Tab moves to the next
// line, Return answers OK and Escape (or closing the window) Cancel. Kept
// apart from the drawing so it is tested without a display.
class DialogFormEdits {
public:
    enum class State { kOpen, kOk, kCancel };
    struct Line {
        std::string text;
        bool masked = false;
        size_t limit = 0;
    };

    void AddLine(const char* text, bool masked, size_t limit);
    State HandleEvent(const SDL_Event& event);
    // A click at a window position: on a line focuses it, on a button ends.
    State Click(int x, int y);
    void Type(const char* utf8);
    void Backspace();

    const std::vector<Line>& Lines() const { return m_lines; }
    size_t Focus() const { return m_focus; }
    // What the line shows: a masked line shows one '*' per character.
    std::string Shown(size_t line) const;

    // Where things are drawn and clicked (window pixels).
    using Rect = FormRect;
    std::vector<Rect> lineRects;
    Rect okRect{0, 0, 0, 0}, cancelRect{0, 0, 0, 0};

private:
    std::vector<Line> m_lines;
    size_t m_focus = 0;
};

// A prompt's lines as the form shows them: split at LF (a CR before it
// dropped), each wrapped at word boundaries to `width` pixels as `measure`
// counts them; a word wider than the width alone is broken between
// characters. The form grows by the lines this gives.
std::vector<std::string> SDLDialog_WrapText(const std::string& text, int width,
                                            const std::function<int(const std::string&)>& measure);

// The lines of a text in view: all of them, unless the form would not fit
// the screen, when the text scrolls (the wheel, Page Up and Page Down).
struct DialogTextView {
    int rows = 0;  // lines shown
    int top = 0;   // first line shown
    int total = 0;
    void Scroll(int lines);
    bool Scrolls() const { return rows < total; }
};
// Scrolls a text that does not fit by the wheel and the page keys, which
// the edit lines leave alone; true when the event was taken.
bool SDLDialog_ScrollText(const SDL_Event& e, DialogTextView* view);
// An edit line as the forms draw it: white in its frame (the focus colour
// when focused), the end of a long text in view, and a caret after the
// text when focused.
void SDLDialog_DrawEdit(SDL_Surface* canvas, FormFont& font, const FormRect& r, const std::string& shown,
                        bool focused);

class SDLDialogForms final : public IDialogForms {
public:
    explicit SDLDialogForms(SDLRunnerWindow* window = nullptr);
    ~SDLDialogForms() override;
    // The window's box (SDLRunnerWindow::ShowFormBox).
    DialogAnswer Message(const char* text) override;
    DialogAnswer Question(const char* caption, const char* text) override;
    DialogAnswer Input(const char* caption, const char* prompt, const char* defaultText, size_t limit,
                       std::string* text) override;
    // The open or save form (FileDialogBrowser in its own window), captioned
    // with the request's title, else "Open" or "Save".
    DialogAnswer File(const FileDialogRequest& request, std::string* path) override;
    // The modeless form owned by the window (ModelessForm), answered from
    // the window's pump.
    bool ShowModeless(const ModelessDialog& dialog, DialogAnswered answered) override;
    void CloseModeless() override;
    // The modeless form (its window null while none is up); null before the first.
    const ModelessForm* Modeless() const { return m_modeless.get(); }

private:
    // Runs the form window until it is answered; kNotShown when it cannot open.
    DialogAnswer RunForm(const char* caption, const std::vector<std::string>& labels, DialogFormEdits* edits);
    SDLRunnerWindow* m_window;
    std::unique_ptr<ModelessForm> m_modeless;
};
