// The dialog forms: message boxes, a small FreeType-drawn form window, and
// the modeless forms.
#include "host/gl/SDLDialogForms.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/code/Utf8.h"
#include "engine/code/Utf8Cut.h"
#include "host/gl/SDLErrorDialog.h"
#include "host/gl/SDLFileDialog.h"
#include "host/gl/SDLFormWindow.h"
#include "host/gl/SDLModelessForm.h"
#include "host/gl/SDLRunnerWindow.h"

// ---------------------------------------------------------------------------
// Edits

void DialogFormEdits::AddLine(const char* text, bool masked, size_t limit) {
    Line line;
    line.masked = masked;
    line.limit = limit;
    m_lines.push_back(line);
    // The default goes in under the same limit; the first line keeps the focus.
    m_focus = m_lines.size() - 1;
    // Type appends to whichever line has the focus, so the focus has to sit on the new line before
    // this call. A null default leaves the line empty.
    Type(text);
    m_focus = 0;
}

void DialogFormEdits::Type(const char* utf8) {
    if (!utf8 || m_lines.empty()) return;
    Line& line = m_lines[m_focus];
    // The limit counts bytes, not characters. The sizes are unsigned, so they are subtracted only
    // when the limit is the larger; otherwise the room is 0 instead of wrapping to a huge number.
    // With a limit of 5 and 4 bytes held, the room is 1 and a two-byte character is left out
    // whole.
    const size_t room = line.limit > line.text.size() ? line.limit - line.text.size() : 0;
    // Never keep the first half of a character that does not fit.
    line.text.append(utf8, UTF8_FitBytes(utf8, std::strlen(utf8), room));
}

// Takes bytes off the end until one that is not a UTF-8 continuation byte (10xxxxxx) has gone. For
// "é", stored as C3 A9, A9 is a continuation byte so the loop goes on, then C3 is removed and ends
// it.
void DialogFormEdits::Backspace() {
    if (m_lines.empty()) return;
    std::string& text = m_lines[m_focus].text;
    while (!text.empty()) {
        const unsigned char last = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((last & 0xC0) != 0x80) break;
    }
}

std::string DialogFormEdits::Shown(size_t line) const {
    if (line >= m_lines.size()) return "";
    const Line& l = m_lines[line];
    if (!l.masked) return l.text;
    const int32_t characters = UTF8_Length(l.text.c_str());
    // A negative count would turn into an enormous size_t, so it is held at zero before the stars
    // are made.
    return std::string(static_cast<size_t>(characters > 0 ? characters : 0), '*');
}

// Works on the rectangles that Layout stored, so the form must be laid out before clicks mean
// anything. The buttons are tested before the lines, and a click on nothing leaves both the focus
// and the form as they were.
DialogFormEdits::State DialogFormEdits::Click(int x, int y) {
    if (okRect.Contains(x, y)) return State::kOk;
    if (cancelRect.Contains(x, y)) return State::kCancel;
    for (size_t i = 0; i < lineRects.size() && i < m_lines.size(); ++i)
        if (lineRects[i].Contains(x, y)) m_focus = i;
    return State::kOpen;
}

// The returned state drives RunForm's loop, which goes on while it is kOpen. Characters arrive as
// SDL_TEXTINPUT, already composed by SDL, so the key branch handles only editing and answering
// keys.
DialogFormEdits::State DialogFormEdits::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_TEXTINPUT: Type(event.text.text); break;
        case SDL_KEYDOWN:
            switch (event.key.keysym.sym) {
                case SDLK_RETURN:
                case SDLK_KP_ENTER: return State::kOk;
                case SDLK_ESCAPE: return State::kCancel;
                case SDLK_BACKSPACE: Backspace(); break;
                case SDLK_TAB:
                    // Wraps from the last line to the first: with two lines, focus 1 goes to (1 +
                    // 1) % 2 = 0. The test for an empty form also prevents a modulo by zero.
                    if (!m_lines.empty()) m_focus = (m_focus + 1) % m_lines.size();
                    break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) return Click(event.button.x, event.button.y);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) return State::kCancel;
            break;
        default: break;
    }
    return State::kOpen;
}

// ---------------------------------------------------------------------------
// Drawing

namespace {

constexpr int kWidth = 440;
constexpr int kEditHeight = 26;

using PromptView = DialogTextView;

// The form's layout within `maxHeight`: each label's lines, its edit below;
// the buttons last. The first label (the prompt) gives up lines, in view,
// until the form fits. Returns the form's height.
int Layout(const std::vector<std::vector<std::string>>& labels, int maxHeight, DialogFormEdits* edits,
           PromptView* prompt) {
    // Adds up the height of everything except the prompt: the pads, the buttons, each edit line
    // and the full text of the later labels. What is left of maxHeight goes to the prompt.
    int fixed = kFormPad + kFormButtonHeight + kFormPad;
    for (size_t i = 0; i < labels.size(); ++i)
        fixed += (i == 0 ? 0 : int(labels[i].size()) * kFormTextLine) + kEditHeight + kFormPad;
    prompt->total = labels.empty() ? 0 : int(labels[0].size());
    // With room for five lines and a prompt of twelve, five are shown; with no room left, one
    // still is, so the height returned can then exceed maxHeight. The lower bound drops to 0 for
    // an empty prompt, because std::clamp needs its low bound not above its high one.
    prompt->rows = std::clamp((maxHeight - fixed) / kFormTextLine, std::min(1, prompt->total), prompt->total);
    // Moves nothing by itself, but brings top back into the range that the new row count allows.
    prompt->Scroll(0);
    int y = kFormPad;
    edits->lineRects.clear();
    for (size_t i = 0; i < labels.size(); ++i) {
        // Leaves y at the top of the edit line, just below its label. Draw relies on this when it
        // counts the label's lines back up from the edit's rectangle.
        y += (i == 0 ? prompt->rows : int(labels[i].size())) * kFormTextLine;
        edits->lineRects.push_back({kFormPad, y, kWidth - 2 * kFormPad, kEditHeight});
        y += kEditHeight + kFormPad;
    }
    edits->cancelRect = {kWidth - kFormPad - kFormButtonWidth, y, kFormButtonWidth, kFormButtonHeight};
    edits->okRect = {kWidth - 2 * kFormPad - 2 * kFormButtonWidth, y, kFormButtonWidth, kFormButtonHeight};
    return y + kFormButtonHeight + kFormPad;
}

// The end of a text that fits the width (what matters of a long path or
// name), measured character by character from the end so that a long text
// costs one pass.
std::string TailThatFits(FormFont& font, const std::string& text, int width) {
    // Byte offsets where characters begin, gathered going forwards because UTF-8 is decoded from
    // the front, then walked backwards below.
    std::vector<size_t> starts;
    for (const char* p = text.c_str(); *p;) {
        starts.push_back(size_t(p - text.c_str()));
        UTF8_DecodeChar(p);
    }
    int used = 0;
    size_t keep = text.size();
    for (size_t i = starts.size(); i-- > 0;) {
        // Here keep is still the start of the character after this one, so the substring is
        // exactly one character.
        used += font.Width(text.substr(starts[i], keep - starts[i]));
        // The last character is kept even when it alone is too wide, so a text that is not empty
        // never comes back empty. With characters 10 pixels wide and a width of 25, the sums run
        // 10, 20, 30 and the last two characters stay.
        if (used > width && keep < text.size()) break;
        keep = starts[i];
    }
    return text.substr(keep);
}

void DrawButtons(SDL_Surface* canvas, FormFont& font, const DialogFormEdits::Rect& ok,
                 const DialogFormEdits::Rect& cancel) {
    FormButton(canvas, font, ok, "OK", false);
    FormButton(canvas, font, cancel, "Cancel", false);
}

// Repaints the whole form from the browser's state on every call, so nothing drawn earlier has to
// be erased or remembered.
void DrawFileForm(SDL_Surface* canvas, FormFont& font, const FileDialogBrowser& form) {
    using Focus = FileDialogBrowser::Focus;
    FormFill(canvas, {0, 0, canvas->w, canvas->h}, 0xF0F0F0);
    const DialogFormEdits::Rect& folder = form.folderRect;
    font.Draw(canvas, folder.x, folder.y, TailThatFits(font, form.Folder(), folder.w), 0x000000, folder.x + folder.w);

    const DialogFormEdits::Rect& list = form.listRect;
    FormFill(canvas, list, 0xFFFFFF);
    FormFrame(canvas, list, form.CurrentFocus() == Focus::kList ? 0x3060C0 : 0x808080);
    const auto& entries = form.Entries();
    for (int row = 0; row < form.Rows(); ++row) {
        // Rows count from the top of the view and entries from the top of the list. With Top() at
        // 10, row 3 shows entry 13, and a list that ends early leaves the remaining rows white.
        const int index = form.Top() + row;
        if (index >= static_cast<int>(entries.size())) break;
        const FileDialogBrowser::Entry& entry = entries[size_t(index)];
        const int y = list.y + 2 + row * FileDialogBrowser::kRowHeight;
        const bool selected = index == form.Selected();
        if (selected) FormFill(canvas, {list.x + 2, y, list.w - 4, FileDialogBrowser::kRowHeight}, 0x3060C0);
        const std::string shown = entry.folder && entry.name != ".." ? entry.name + "/" : entry.name;
        font.Draw(canvas, list.x + 6, y + 1, shown, selected ? 0xFFFFFF : (entry.folder ? 0x204080 : 0x000000),
                  list.x + list.w - 4);
    }

    const DialogFormEdits::Rect& name = form.nameRect;
    font.Draw(canvas, kFormPad, name.y + 5, "Name", 0x000000, name.x);
    FormFill(canvas, name, 0xFFFFFF);
    FormFrame(canvas, name, form.CurrentFocus() == Focus::kName ? 0x3060C0 : 0x808080);
    // The text starts 4 pixels in and may take name.w - 12, which leaves 4 pixels before the
    // drawing limit at name.w - 4. The caret, one pixel past the end, fits in that gap.
    const int end = font.Draw(canvas, name.x + 4, name.y + 4, TailThatFits(font, form.Name(), name.w - 12), 0x000000,
                              name.x + name.w - 4);
    if (form.CurrentFocus() == Focus::kName) FormFill(canvas, {end + 1, name.y + 4, 1, name.h - 8}, 0x000000);

    const DialogFormEdits::Rect& filter = form.filterRect;
    font.Draw(canvas, kFormPad, filter.y + 5, "Type", 0x000000, filter.x);
    FormFill(canvas, filter, 0xE8E8E8);
    FormFrame(canvas, filter, 0x808080);
    font.Draw(canvas, filter.x + 4, filter.y + 4, form.FilterText(), 0x000000, filter.x + filter.w - 4);

    const DialogFormEdits::Rect& status = form.statusRect;
    font.Draw(canvas, status.x, status.y, form.Status(), 0xB00000, status.x + status.w);
    DrawButtons(canvas, font, form.okRect, form.cancelRect);
}

// Needs Layout to have run on the same labels, since it indexes lineRects by label without
// checking the size.
void Draw(SDL_Surface* canvas, FormFont& font, const std::vector<std::vector<std::string>>& labels,
          const PromptView& prompt, const DialogFormEdits& edits) {
    FormFill(canvas, {0, 0, canvas->w, canvas->h}, 0xF0F0F0);
    for (size_t i = 0; i < labels.size(); ++i) {
        const DialogFormEdits::Rect& r = edits.lineRects[i];
        const size_t first = i == 0 ? size_t(prompt.top) : 0;
        const size_t count = i == 0 ? size_t(prompt.rows) : labels[i].size();
        const bool scrolls = i == 0 && prompt.rows < prompt.total;
        // The 16 pixels given up are the 4 pixel gap and the 12 pixel bar drawn below. RunForm
        // wraps the prompt 16 pixels narrower for the same reason, so showing the bar does not cut
        // the lines.
        const int right = kWidth - kFormPad - (scrolls ? 16 : 0);
        int y = r.y - int(count) * kFormTextLine;
        if (scrolls) FormScrollBar(canvas, {right + 4, y, 12, int(count) * kFormTextLine}, prompt.top, prompt.rows,
                                   prompt.total);
        for (size_t line = first; line < first + count && line < labels[i].size(); ++line) {
            font.Draw(canvas, kFormPad, y + 2, labels[i][line], 0x000000, right);
            y += kFormTextLine;
        }
        SDLDialog_DrawEdit(canvas, font, r, edits.Shown(i), i == edits.Focus());
    }
    DrawButtons(canvas, font, edits.okRect, edits.cancelRect);
}

}  // namespace

// With 12 lines and 5 rows, top stays within 0 to 7, so the last page is always full. When the
// whole text fits, the upper bound is 0 and top cannot move.
void DialogTextView::Scroll(int lines) { top = std::clamp(top + lines, 0, std::max(0, total - rows)); }

bool SDLDialog_ScrollText(const SDL_Event& e, DialogTextView* view) {
    // A text that fits takes no events, so the wheel and page keys pass on to the caller's own
    // handling.
    if (!view->Scrolls()) return false;
    if (e.type == SDL_MOUSEWHEEL) {
        // SDL counts a turn away from the user as positive, and flipped ("natural") scrolling
        // reverses the sign. Undoing that here makes one notch away from the user move the text up
        // three lines on either setting.
        const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        view->Scroll(-notches * 3);
        return true;
    }
    if (e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_PAGEUP || e.key.keysym.sym == SDLK_PAGEDOWN)) {
        view->Scroll(e.key.keysym.sym == SDLK_PAGEUP ? -view->rows : view->rows);
        return true;
    }
    return false;
}

void SDLDialog_DrawEdit(SDL_Surface* canvas, FormFont& font, const FormRect& r, const std::string& text,
                        bool focused) {
    FormFill(canvas, r, 0xFFFFFF);
    FormFrame(canvas, r, focused ? 0x3060C0 : 0x808080);
    // The fit is estimated at half the font's pixel size for each byte, not measured with the
    // font. Characters are dropped from the front of this copy only; the caller's text is
    // untouched.
    std::string shown = text;
    // The end of a long line stays in view.
    while (shown.size() > 1 && int(shown.size()) * kFormFontPixels / 2 > r.w - 12) {
        // Finds the length of the first character, its lead byte plus any continuation bytes after
        // it, so the erase never leaves a broken character at the front.
        size_t cut = 1;
        while (cut < shown.size() && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) ++cut;
        shown.erase(0, cut);
    }
    const int end = font.Draw(canvas, r.x + 4, r.y + 4, shown, 0x000000, r.x + r.w - 4);
    if (focused) FormFill(canvas, {end + 1, r.y + 4, 1, r.h - 8}, 0x000000);
}

std::vector<std::string> SDLDialog_WrapText(const std::string& text, int width,
                                            const std::function<int(const std::string&)>& measure) {
    std::vector<std::string> out;
    for (const std::string& line : SDLForm_SplitLines(text)) {
        // Each source line yields at least one output line: an empty or all-space one skips the
        // word loop's work and is pushed as an empty string, which keeps blank lines in the
        // prompt.
        std::string current;
        bool first = true;
        for (size_t at = 0; at < line.size();) {
            // The next word and the spaces before it; trailing spaces end the line.
            size_t start = line.find_first_not_of(' ', at);
            if (start == std::string::npos) break;
            // For the last word find returns npos, the largest size_t, so the minimum falls back
            // to the end of the line.
            const size_t end = std::min(line.find(' ', start), line.size());
            const std::string spaces = line.substr(at, start - at), word = line.substr(start, end - start);
            at = end;
            if (first) {
                current = spaces + word;  // the line's own indent stays
            } else if (measure(current + spaces + word) <= width) {
                current += spaces + word;
            } else {
                // The spaces before the word are dropped at the break. If measure counted
                // characters and the width were 10, "hello brave world" would give three lines, as
                // "hello brave" is already 11.
                out.push_back(current);
                current = word;
            }
            first = false;
            // Too wide on its own: as many whole characters as fit (at least one) a line.
            while (measure(current) > width) {
                // Grows cut a whole character at a time while the piece still fits. For "abcdefgh"
                // at a width of three characters this pushes "abc" and "def" and leaves "gh" in
                // current, where the next word may still join it.
                size_t cut = 0;
                for (const char* p = current.c_str(); *p;) {
                    UTF8_DecodeChar(p);
                    const size_t take = size_t(p - current.c_str());
                    if (cut > 0 && measure(current.substr(0, take)) > width) break;
                    cut = take;
                }
                // Reached when a single character is wider than the line. Nothing more can be
                // split off, so the loop has to end here or it would never finish.
                if (cut >= current.size()) break;
                out.push_back(current.substr(0, cut));
                current.erase(0, cut);
            }
        }
        out.push_back(current);
    }
    return out;
}

SDLDialogForms::SDLDialogForms(SDLRunnerWindow* window) : m_window(window) {}

// Defined here rather than in the header, where ModelessForm is only declared: unique_ptr needs
// the complete type to delete it.
SDLDialogForms::~SDLDialogForms() = default;

DialogAnswer SDLDialogForms::RunForm(const char* caption, const std::vector<std::string>& labels,
                                     DialogFormEdits* edits) {
    // Each failure before the window is open answers kNotShown, so the caller can tell "could not
    // ask" from a user's refusal. Once it is open, anything but OK is kCancel.
    if (!SDLDialog_MayShow()) return DialogAnswer::kNotShown;
    FormFont font;
    if (!font.Ok()) return DialogAnswer::kNotShown;
    FormWindow window;
    if (!window.VideoUp()) return DialogAnswer::kNotShown;
    SDL_Window* owner = m_window ? m_window->Handle() : nullptr;
    const SDL_Rect area = SDLForm_Area(owner);
    const SDL_Rect room = SDLForm_Room(area);
    std::vector<std::vector<std::string>> labelLines;
    const auto measure = [&font](const std::string& text) { return font.Width(text); };
    // Wrapped short of a scroll bar's width, which a prompt taller than the room shows.
    for (size_t i = 0; i < labels.size(); ++i)
        labelLines.push_back(SDLDialog_WrapText(labels[i], kWidth - 2 * kFormPad - (i == 0 ? 16 : 0), measure));
    PromptView prompt;
    // Also fills the rectangles in edits that both Draw and Click use, so it must come before the
    // first Draw.
    const int height = Layout(labelLines, room.h, edits, &prompt);
    if (!window.Open(caption, SDLForm_FitRect(area, kWidth, height), owner)) return DialogAnswer::kNotShown;
    DialogFormEdits::State state = DialogFormEdits::State::kOpen;
    Draw(window.Canvas(), font, labelLines, prompt, *edits);
    window.Present();
    SDL_Event e;
    while (state == DialogFormEdits::State::kOpen) {
        if (!window.Next(&e)) return DialogAnswer::kCancel;
        // Scrolling gets the event first; one it takes never reaches the edit lines, and the state
        // stays kOpen.
        if (!SDLDialog_ScrollText(e, &prompt)) state = edits->HandleEvent(e);
        Draw(window.Canvas(), font, labelLines, prompt, *edits);
        window.Present();
    }
    return state == DialogFormEdits::State::kOk ? DialogAnswer::kOk : DialogAnswer::kCancel;
}

DialogAnswer SDLDialogForms::Message(const char* text) {
    // The box belongs to the runner window, so without one there is nothing to show it.
    if (!SDLDialog_MayShow() || !m_window) return DialogAnswer::kNotShown;
    return m_window->ShowFormBox(text, nullptr) ? DialogAnswer::kOk : DialogAnswer::kNotShown;
}

DialogAnswer SDLDialogForms::Question(const char* caption, const char* text) {
    if (!SDLDialog_MayShow()) return DialogAnswer::kNotShown;
    // The ids 1 and 0 are what comes back in chosen: Return picks Yes and Escape picks No.
    const SDL_MessageBoxButtonData buttons[2] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
                                                 {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"}};
    const SDL_MessageBoxData data = {SDL_MESSAGEBOX_INFORMATION, m_window ? m_window->Handle() : nullptr, caption,
                                     text && *text ? text : " ", 2, buttons, nullptr};
    // Starts at a value that matches neither button, so a box that ends without a choice counts as
    // kCancel, the same as No.
    int chosen = -1;
    if (SDLMessageBox_Show(&data, &chosen) < 0) return DialogAnswer::kNotShown;
    return chosen == 1 ? DialogAnswer::kOk : DialogAnswer::kCancel;
}

DialogAnswer SDLDialogForms::Input(const char* caption, const char* prompt, const char* defaultText, size_t limit,
                                   std::string* text) {
    DialogFormEdits edits;
    edits.AddLine(defaultText, false, limit);
    const DialogAnswer answer = RunForm(caption, {prompt ? prompt : ""}, &edits);
    // The caller's string is written only on OK and keeps its old value on any other answer.
    if (answer == DialogAnswer::kOk) *text = edits.Lines()[0].text;
    return answer;
}

DialogAnswer SDLDialogForms::File(const FileDialogRequest& request, std::string* path) {
    if (!SDLDialog_MayShow()) return DialogAnswer::kNotShown;
    FormFont font;
    if (!font.Ok()) return DialogAnswer::kNotShown;
    FormWindow window;
    if (!window.VideoUp()) return DialogAnswer::kNotShown;
    SDL_Window* owner = m_window ? m_window->Handle() : nullptr;
    const SDL_Rect area = SDLForm_Area(owner);
    // The list shows fewer rows where the whole form would not fit the screen.
    FileDialogBrowser form(request, SDLForm_Room(area).h);
    const char* caption = request.title && *request.title ? request.title : (request.save ? "Save" : "Open");
    if (!window.Open(caption, SDLForm_FitRect(area, FileDialogBrowser::kWidth, form.height), owner))
        return DialogAnswer::kNotShown;
    FileDialogBrowser::State state = FileDialogBrowser::State::kOpen;
    DrawFileForm(window.Canvas(), font, form);
    window.Present();
    SDL_Event e;
    while (state == FileDialogBrowser::State::kOpen) {
        // As in RunForm, a window that delivers no further event counts as cancelled, and path is
        // left as it was.
        if (!window.Next(&e)) return DialogAnswer::kCancel;
        state = form.HandleEvent(e);
        DrawFileForm(window.Canvas(), font, form);
        window.Present();
    }
    if (state != FileDialogBrowser::State::kOk) return DialogAnswer::kCancel;
    *path = form.Answer();
    return DialogAnswer::kOk;
}

// Returns without waiting for an answer, which goes to the callback handed over here. The form
// object is made on first use and kept, so later calls reuse it.
bool SDLDialogForms::ShowModeless(const ModelessDialog& dialog, DialogAnswered answered) {
    if (!m_modeless) m_modeless = std::make_unique<ModelessForm>();
    return m_modeless->Open(dialog, m_window ? m_window->Handle() : nullptr, std::move(answered));
}

void SDLDialogForms::CloseModeless() {
    // Closes the form but keeps the object for the next ShowModeless; before the first one there
    // is nothing to close.
    if (m_modeless) m_modeless->Close();
}
