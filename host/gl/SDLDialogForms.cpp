// The dialog forms: SDL message boxes and a small FreeType-drawn form window.
#include "host/gl/SDLDialogForms.h"

#include <SDL.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/code/Utf8.h"
#include "engine/code/Utf8Cut.h"
#include "host/gl/SDLErrorDialog.h"
#include "host/gl/SDLFileDialog.h"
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
    Type(text);
    m_focus = 0;
}

void DialogFormEdits::Type(const char* utf8) {
    if (!utf8 || m_lines.empty()) return;
    Line& line = m_lines[m_focus];
    const size_t room = line.limit > line.text.size() ? line.limit - line.text.size() : 0;
    // Never keep the first half of a character that does not fit.
    line.text.append(utf8, UTF8_FitBytes(utf8, std::strlen(utf8), room));
}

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
    return std::string(static_cast<size_t>(characters > 0 ? characters : 0), '*');
}

DialogFormEdits::State DialogFormEdits::Click(int x, int y) {
    if (okRect.Contains(x, y)) return State::kOk;
    if (cancelRect.Contains(x, y)) return State::kCancel;
    for (size_t i = 0; i < lineRects.size() && i < m_lines.size(); ++i)
        if (lineRects[i].Contains(x, y)) m_focus = i;
    return State::kOpen;
}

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
constexpr int kPad = 12;
constexpr int kFontPixels = 14;
constexpr int kTextLine = 20;
constexpr int kEditHeight = 26;
constexpr int kButtonWidth = 84;
constexpr int kButtonHeight = 28;

// One FreeType face for the time of a form.
class FormFont {
public:
    FormFont() {
        if (FT_Init_FreeType(&m_library) != 0) {
            m_library = nullptr;
            return;
        }
        if (FT_New_Face(m_library, SDLDialogForms_FontPath(), 0, &m_face) != 0 ||
            FT_Set_Pixel_Sizes(m_face, 0, kFontPixels) != 0) {
            if (m_face) FT_Done_Face(m_face);
            m_face = nullptr;
        }
    }
    ~FormFont() {
        if (m_face) FT_Done_Face(m_face);
        if (m_library) FT_Done_FreeType(m_library);
    }
    FormFont(const FormFont&) = delete;
    FormFont& operator=(const FormFont&) = delete;
    bool Ok() const { return m_face != nullptr; }

    // The pixels the text's pen advances over.
    int Width(const std::string& text) {
        int width = 0;
        for (const char* p = text.c_str(); *p;) {
            const uint32_t c = UTF8_DecodeChar(p);
            if (FT_Load_Char(m_face, c, FT_LOAD_DEFAULT) == 0) width += int(m_face->glyph->advance.x >> 6);
        }
        return width;
    }

    // Draws the text with its baseline kFontPixels below y; returns the pen's end.
    int Draw(SDL_Surface* canvas, int x, int y, const std::string& text, uint32_t rgb, int right) {
        const char* p = text.c_str();
        while (*p) {
            const uint32_t c = UTF8_DecodeChar(p);
            if (FT_Load_Char(m_face, c, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot g = m_face->glyph;
            if (x + int(g->advance.x >> 6) > right) break;
            Blend(canvas, x + g->bitmap_left, y + kFontPixels - g->bitmap_top, g->bitmap, rgb);
            x += int(g->advance.x >> 6);
        }
        return x;
    }

private:
    static void Blend(SDL_Surface* canvas, int x0, int y0, const FT_Bitmap& bitmap, uint32_t rgb) {
        uint32_t* pixels = static_cast<uint32_t*>(canvas->pixels);
        const int pitch = canvas->pitch / 4;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const int y = y0 + int(row);
            if (y < 0 || y >= canvas->h) continue;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int x = x0 + int(col);
                if (x < 0 || x >= canvas->w) continue;
                const uint32_t a = bitmap.buffer[row * unsigned(bitmap.pitch) + col];
                if (a == 0) continue;
                uint32_t& d = pixels[y * pitch + x];
                uint32_t out = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    const uint32_t s = (rgb >> shift) & 0xFF, b = (d >> shift) & 0xFF;
                    out |= ((s * a + b * (255 - a)) / 255) << shift;
                }
                d = out;
            }
        }
    }

    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

void Fill(SDL_Surface* canvas, const DialogFormEdits::Rect& r, uint32_t rgb) {
    SDL_Rect rect{r.x, r.y, r.w, r.h};
    SDL_FillRect(canvas, &rect, 0xFF000000u | rgb);
}

void Frame(SDL_Surface* canvas, const DialogFormEdits::Rect& r, uint32_t rgb) {
    Fill(canvas, {r.x, r.y, r.w, 1}, rgb);
    Fill(canvas, {r.x, r.y + r.h - 1, r.w, 1}, rgb);
    Fill(canvas, {r.x, r.y, 1, r.h}, rgb);
    Fill(canvas, {r.x + r.w - 1, r.y, 1, r.h}, rgb);
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (;;) {
        const size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

// The form's layout: each label's lines, its edit below; the buttons last.
int Layout(const std::vector<std::vector<std::string>>& labels, DialogFormEdits* edits) {
    int y = kPad;
    edits->lineRects.clear();
    for (const auto& label : labels) {
        y += int(label.size()) * kTextLine;
        edits->lineRects.push_back({kPad, y, kWidth - 2 * kPad, kEditHeight});
        y += kEditHeight + kPad;
    }
    edits->cancelRect = {kWidth - kPad - kButtonWidth, y, kButtonWidth, kButtonHeight};
    edits->okRect = {kWidth - 2 * kPad - 2 * kButtonWidth, y, kButtonWidth, kButtonHeight};
    return y + kButtonHeight + kPad;
}

// The end of a text that fits the width (what matters of a long path or
// name), measured character by character from the end so that a long text
// costs one pass.
std::string TailThatFits(FormFont& font, const std::string& text, int width) {
    std::vector<size_t> starts;
    for (const char* p = text.c_str(); *p;) {
        starts.push_back(size_t(p - text.c_str()));
        UTF8_DecodeChar(p);
    }
    int used = 0;
    size_t keep = text.size();
    for (size_t i = starts.size(); i-- > 0;) {
        used += font.Width(text.substr(starts[i], keep - starts[i]));
        if (used > width && keep < text.size()) break;
        keep = starts[i];
    }
    return text.substr(keep);
}

void DrawButtons(SDL_Surface* canvas, FormFont& font, const DialogFormEdits::Rect& ok,
                 const DialogFormEdits::Rect& cancel) {
    for (const auto* button : {&ok, &cancel}) {
        Fill(canvas, *button, 0xE0E0E0);
        Frame(canvas, *button, 0x707070);
        const char* label = button == &ok ? "OK" : "Cancel";
        font.Draw(canvas, button->x + 10, button->y + 6, label, 0x000000, button->x + button->w);
    }
}

void DrawFileForm(SDL_Surface* canvas, FormFont& font, const FileDialogBrowser& form) {
    using Focus = FileDialogBrowser::Focus;
    Fill(canvas, {0, 0, canvas->w, canvas->h}, 0xF0F0F0);
    const DialogFormEdits::Rect& folder = form.folderRect;
    font.Draw(canvas, folder.x, folder.y, TailThatFits(font, form.Folder(), folder.w), 0x000000, folder.x + folder.w);

    const DialogFormEdits::Rect& list = form.listRect;
    Fill(canvas, list, 0xFFFFFF);
    Frame(canvas, list, form.CurrentFocus() == Focus::kList ? 0x3060C0 : 0x808080);
    const auto& entries = form.Entries();
    for (int row = 0; row < FileDialogBrowser::kRows; ++row) {
        const int index = form.Top() + row;
        if (index >= static_cast<int>(entries.size())) break;
        const FileDialogBrowser::Entry& entry = entries[size_t(index)];
        const int y = list.y + 2 + row * FileDialogBrowser::kRowHeight;
        const bool selected = index == form.Selected();
        if (selected) Fill(canvas, {list.x + 2, y, list.w - 4, FileDialogBrowser::kRowHeight}, 0x3060C0);
        const std::string shown = entry.folder && entry.name != ".." ? entry.name + "/" : entry.name;
        font.Draw(canvas, list.x + 6, y + 1, shown, selected ? 0xFFFFFF : (entry.folder ? 0x204080 : 0x000000),
                  list.x + list.w - 4);
    }

    const DialogFormEdits::Rect& name = form.nameRect;
    font.Draw(canvas, kPad, name.y + 5, "Name", 0x000000, name.x);
    Fill(canvas, name, 0xFFFFFF);
    Frame(canvas, name, form.CurrentFocus() == Focus::kName ? 0x3060C0 : 0x808080);
    const int end = font.Draw(canvas, name.x + 4, name.y + 4, TailThatFits(font, form.Name(), name.w - 12), 0x000000,
                              name.x + name.w - 4);
    if (form.CurrentFocus() == Focus::kName) Fill(canvas, {end + 1, name.y + 4, 1, name.h - 8}, 0x000000);

    const DialogFormEdits::Rect& filter = form.filterRect;
    font.Draw(canvas, kPad, filter.y + 5, "Type", 0x000000, filter.x);
    Fill(canvas, filter, 0xE8E8E8);
    Frame(canvas, filter, 0x808080);
    font.Draw(canvas, filter.x + 4, filter.y + 4, form.FilterText(), 0x000000, filter.x + filter.w - 4);

    const DialogFormEdits::Rect& status = form.statusRect;
    font.Draw(canvas, status.x, status.y, form.Status(), 0xB00000, status.x + status.w);
    DrawButtons(canvas, font, form.okRect, form.cancelRect);
}

void Draw(SDL_Surface* canvas, FormFont& font,
          const std::vector<std::vector<std::string>>& labels, const DialogFormEdits& edits) {
    Fill(canvas, {0, 0, canvas->w, canvas->h}, 0xF0F0F0);
    for (size_t i = 0; i < labels.size(); ++i) {
        const DialogFormEdits::Rect& r = edits.lineRects[i];
        int y = r.y - int(labels[i].size()) * kTextLine;
        for (const std::string& line : labels[i]) {
            font.Draw(canvas, kPad, y + 2, line, 0x000000, kWidth - kPad);
            y += kTextLine;
        }
        Fill(canvas, r, 0xFFFFFF);
        Frame(canvas, r, i == edits.Focus() ? 0x3060C0 : 0x808080);
        std::string shown = edits.Shown(i);
        // The end of a long line stays in view.
        while (shown.size() > 1 && int(shown.size()) * kFontPixels / 2 > r.w - 12) {
            size_t cut = 1;
            while (cut < shown.size() && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) ++cut;
            shown.erase(0, cut);
        }
        const int end = font.Draw(canvas, r.x + 4, r.y + 4, shown, 0x000000, r.x + r.w - 4);
        if (i == edits.Focus()) Fill(canvas, {end + 1, r.y + 4, 1, kEditHeight - 8}, 0x000000);
    }
    DrawButtons(canvas, font, edits.okRect, edits.cancelRect);
}

// The window an event belongs to; 0 for events of no window.
uint32_t EventWindow(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT: return e.window.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP: return e.key.windowID;
        case SDL_TEXTINPUT: return e.text.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return e.button.windowID;
        default: return 0;
    }
}

// A form's own window: modal over the game's, drawn from a canvas, fed by
// SDL's text input. The video subsystem is held for its lifetime.
class FormWindow {
public:
    FormWindow(const char* caption, int width, int height, SDLRunnerWindow* owner) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        m_video = true;
        m_window = SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                    SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
        if (!m_window) return;
        m_canvas = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!m_canvas) return;
        if (owner && owner->Handle()) SDL_SetWindowModalFor(m_window, owner->Handle());
        m_id = SDL_GetWindowID(m_window);
        m_textWasOn = SDL_IsTextInputActive();
        SDL_StartTextInput();
    }
    ~FormWindow() {
        if (m_canvas) {
            if (!m_textWasOn) SDL_StopTextInput();
            SDL_FreeSurface(m_canvas);
        }
        if (m_window) SDL_DestroyWindow(m_window);
        if (m_video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (m_quit) {
            // The game still has to see that it was asked to close.
            SDL_Event again{};
            again.type = SDL_QUIT;
            SDL_PushEvent(&again);
        }
    }
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    bool Ok() const { return m_canvas != nullptr; }
    SDL_Surface* Canvas() const { return m_canvas; }
    // The next event of this window; false when the game was asked to close.
    bool Next(SDL_Event* e) {
        for (;;) {
            if (!SDL_WaitEventTimeout(e, 250)) continue;
            if (e->type == SDL_QUIT) {
                m_quit = true;
                return false;
            }
            if (EventWindow(*e) == m_id) return true;  // the game's window waits while the form is up
        }
    }
    void Present() {
        if (SDL_Surface* target = SDL_GetWindowSurface(m_window)) {
            SDL_BlitSurface(m_canvas, nullptr, target, nullptr);
            SDL_UpdateWindowSurface(m_window);
        }
    }

private:
    bool m_video = false, m_textWasOn = false, m_quit = false;
    SDL_Window* m_window = nullptr;
    SDL_Surface* m_canvas = nullptr;
    uint32_t m_id = 0;
};

}  // namespace

std::vector<std::string> SDLDialog_WrapText(const std::string& text, int width,
                                            const std::function<int(const std::string&)>& measure) {
    std::vector<std::string> out;
    for (const std::string& line : SplitLines(text)) {
        std::string current;
        bool first = true;
        for (size_t at = 0; at < line.size();) {
            // The next word and the spaces before it; trailing spaces end the line.
            size_t start = line.find_first_not_of(' ', at);
            if (start == std::string::npos) break;
            const size_t end = std::min(line.find(' ', start), line.size());
            const std::string spaces = line.substr(at, start - at), word = line.substr(start, end - start);
            at = end;
            if (first) {
                current = spaces + word;  // the line's own indent stays
            } else if (measure(current + spaces + word) <= width) {
                current += spaces + word;
            } else {
                out.push_back(current);
                current = word;
            }
            first = false;
            // Too wide on its own: as many whole characters as fit (at least one) a line.
            while (measure(current) > width) {
                size_t cut = 0;
                for (const char* p = current.c_str(); *p;) {
                    UTF8_DecodeChar(p);
                    const size_t take = size_t(p - current.c_str());
                    if (cut > 0 && measure(current.substr(0, take)) > width) break;
                    cut = take;
                }
                if (cut >= current.size()) break;
                out.push_back(current.substr(0, cut));
                current.erase(0, cut);
            }
        }
        out.push_back(current);
    }
    return out;
}

const char* SDLDialogForms_FontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

DialogAnswer SDLDialogForms::RunForm(const char* caption, const std::vector<std::string>& labels,
                                     DialogFormEdits* edits) {
    if (!SDLDialog_MayBlock()) return DialogAnswer::kNotShown;
    FormFont font;
    if (!font.Ok()) return DialogAnswer::kNotShown;
    std::vector<std::vector<std::string>> labelLines;
    const auto measure = [&font](const std::string& text) { return font.Width(text); };
    for (const std::string& label : labels) labelLines.push_back(SDLDialog_WrapText(label, kWidth - 2 * kPad, measure));
    const int height = Layout(labelLines, edits);
    FormWindow window(caption, kWidth, height, m_window);
    if (!window.Ok()) return DialogAnswer::kNotShown;
    DialogFormEdits::State state = DialogFormEdits::State::kOpen;
    Draw(window.Canvas(), font, labelLines, *edits);
    window.Present();
    SDL_Event e;
    while (state == DialogFormEdits::State::kOpen) {
        if (!window.Next(&e)) return DialogAnswer::kCancel;
        state = edits->HandleEvent(e);
        Draw(window.Canvas(), font, labelLines, *edits);
        window.Present();
    }
    return state == DialogFormEdits::State::kOk ? DialogAnswer::kOk : DialogAnswer::kCancel;
}

DialogAnswer SDLDialogForms::Message(const char* caption, const char* text) {
    if (!SDLDialog_MayBlock()) return DialogAnswer::kNotShown;
    const SDL_MessageBoxButtonData ok = {
        SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"};
    const SDL_MessageBoxData data = {SDL_MESSAGEBOX_INFORMATION, m_window ? m_window->Handle() : nullptr, caption,
                                     text && *text ? text : " ", 1, &ok, nullptr};
    int chosen = -1;
    if (SDLMessageBox_Show(&data, &chosen) < 0) return DialogAnswer::kNotShown;
    return chosen == 1 ? DialogAnswer::kOk : DialogAnswer::kCancel;
}

DialogAnswer SDLDialogForms::Question(const char* caption, const char* text) {
    if (!SDLDialog_MayBlock()) return DialogAnswer::kNotShown;
    const SDL_MessageBoxButtonData buttons[2] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
                                                 {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"}};
    const SDL_MessageBoxData data = {SDL_MESSAGEBOX_INFORMATION, m_window ? m_window->Handle() : nullptr, caption,
                                     text && *text ? text : " ", 2, buttons, nullptr};
    int chosen = -1;
    if (SDLMessageBox_Show(&data, &chosen) < 0) return DialogAnswer::kNotShown;
    return chosen == 1 ? DialogAnswer::kOk : DialogAnswer::kCancel;
}

DialogAnswer SDLDialogForms::Input(const char* caption, const char* prompt, const char* defaultText, size_t limit,
                                   std::string* text) {
    DialogFormEdits edits;
    edits.AddLine(defaultText, false, limit);
    const DialogAnswer answer = RunForm(caption, {prompt ? prompt : ""}, &edits);
    if (answer == DialogAnswer::kOk) *text = edits.Lines()[0].text;
    return answer;
}

DialogAnswer SDLDialogForms::Login(const char* defaultUser, const char* defaultPassword, size_t limit,
                                   std::string* user, std::string* password) {
    DialogFormEdits edits;
    edits.AddLine(defaultUser, false, limit);
    edits.AddLine(defaultPassword, true, limit);
    const DialogAnswer answer = RunForm("Login", {"Username", "Password"}, &edits);
    if (answer == DialogAnswer::kOk) {
        *user = edits.Lines()[0].text;
        *password = edits.Lines()[1].text;
    }
    return answer;
}

DialogAnswer SDLDialogForms::File(const FileDialogRequest& request, std::string* path) {
    if (!SDLDialog_MayBlock()) return DialogAnswer::kNotShown;
    FormFont font;
    if (!font.Ok()) return DialogAnswer::kNotShown;
    FileDialogBrowser form(request);
    const char* caption = request.title && *request.title ? request.title : (request.save ? "Save" : "Open");
    FormWindow window(caption, FileDialogBrowser::kWidth, form.height, m_window);
    if (!window.Ok()) return DialogAnswer::kNotShown;
    FileDialogBrowser::State state = FileDialogBrowser::State::kOpen;
    DrawFileForm(window.Canvas(), font, form);
    window.Present();
    SDL_Event e;
    while (state == FileDialogBrowser::State::kOpen) {
        if (!window.Next(&e)) return DialogAnswer::kCancel;
        state = form.HandleEvent(e);
        DrawFileForm(window.Canvas(), font, form);
        window.Present();
    }
    if (state != FileDialogBrowser::State::kOk) return DialogAnswer::kCancel;
    *path = form.Answer();
    return DialogAnswer::kOk;
}
