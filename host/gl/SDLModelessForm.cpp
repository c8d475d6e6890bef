// The modeless form of the asynchronous dialogs: layout, drawing, events.
#include "host/gl/SDLModelessForm.h"

#include <algorithm>
#include <utility>

#include "host/gl/SDLErrorDialog.h"
#include "host/gl/SDLFormServer.h"
#include "host/gl/SDLWindowServer.h"

namespace {

// The designs are in design units; a unit is two pixels either way, which
// fits the forms' face (a line of text is 20 pixels, an edit 28).
constexpr int kUnit = 2;
constexpr FormRect Units(int x, int y, int w, int h) { return {x * kUnit, y * kUnit, w * kUnit, h * kUnit}; }

struct Design {
    int width, height;     // units
    FormRect text;         // none: w 0
    bool centred;
    FormRect ok, cancel;   // cancel: none for the message
    const char* okLabel;
    const char* cancelLabel;
};

// The four designs: sizes and places of their parts.
Design DesignOf(DialogKind kind) {
    switch (kind) {
        case DialogKind::kInput:
            return {319, 74, Units(17, 16, 248, 8), false, Units(205, 53, 50, 14), Units(262, 53, 50, 14), "OK",
                    "Cancel"};
        case DialogKind::kQuestion:
            return {319, 74, Units(17, 16, 286, 30), true, Units(60, 53, 50, 14), Units(211, 53, 50, 14), "Yes", "No"};
        case DialogKind::kMessage:
            return {316, 92, Units(17, 14, 279, 51), false, Units(259, 71, 50, 14), FormRect{0, 0, 0, 0}, "OK", ""};
        case DialogKind::kLogin:
        default:
            return {197, 82, FormRect{0, 0, 0, 0}, false, Units(7, 61, 50, 14), Units(140, 61, 50, 14), "OK",
                    "Cancel"};
    }
}

constexpr int kScrollBar = 16;  // a text that scrolls gives up this much of its width to the bar

// The event the form sends itself to be raised again over its owner once
// the owner has handled its taking the focus.
uint32_t RaiseEvent() {
    static const uint32_t type = SDL_RegisterEvents(1);
    return type;
}

}  // namespace

int SDLModeless_TextWidth(DialogKind kind) { return DesignOf(kind).text.w; }

ModelessLayout SDLModeless_Layout(DialogKind kind, int lines, int maxHeight) {
    const Design d = DesignOf(kind);
    ModelessLayout l;
    l.width = d.width * kUnit;
    l.height = d.height * kUnit;
    l.centred = d.centred;
    l.ok = d.ok;
    l.cancel = d.cancel;
    l.okLabel = d.okLabel;
    l.cancelLabel = d.cancelLabel;
    if (kind == DialogKind::kInput) l.edits = {Units(17, 27, 282, 14)};
    if (kind == DialogKind::kLogin) {
        l.edits = {Units(55, 20, 124, 14), Units(55, 38, 123, 14)};
        l.labels = {Units(14, 20, 38, 12), Units(15, 39, 38, 12)};
        l.labelTexts = {"Username", "Password"};
    }
    if (d.text.w == 0) return l;
    // The text's control takes its lines' height; what lies below it moves.
    const int designed = d.text.h;
    const int fixed = l.height - designed;
    l.view.total = std::max(lines, 1);
    l.view.rows = std::clamp((maxHeight - fixed) / kFormTextLine, 1, l.view.total);
    l.text = d.text;
    l.text.h = l.view.rows * kFormTextLine;
    const int grow = l.text.h - designed;
    l.height += grow;
    for (FormRect* moved : {&l.ok, &l.cancel}) moved->y += grow;
    for (FormRect& edit : l.edits) edit.y += grow;
    return l;
}

ModelessForm::~ModelessForm() { Close(); }

bool ModelessForm::Open(const ModelessDialog& dialog, SDL_Window* owner, DialogAnswered answered) {
    Close();
    if (SDLForm_SideWindow() || !SDLDialog_MayShow() || SDLServer_ConnectionLost()) return false;
    // Over the game's window: SDL's video is up with it.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    m_video = true;  // held while the form is up, so that it stays its own to take down
    m_font = std::make_unique<FormFont>();
    if (!m_font->Ok()) {
        Close();
        return false;
    }
    m_kind = dialog.kind;
    m_owner = owner;
    const SDL_Rect area = SDLForm_Area(owner);
    const int room = SDLForm_Room(area).h;
    const auto measure = [this](const std::string& text) { return m_font->Width(text); };
    const int width = SDLModeless_TextWidth(m_kind);
    m_lines.clear();
    if (width > 0) m_lines = SDLDialog_WrapText(dialog.text ? dialog.text : "", width, measure);
    m_layout = SDLModeless_Layout(m_kind, int(m_lines.size()), room);
    if (m_layout.view.Scrolls()) {
        // Wrapped again short of the scroll bar.
        m_lines = SDLDialog_WrapText(dialog.text ? dialog.text : "", width - kScrollBar, measure);
        m_layout = SDLModeless_Layout(m_kind, int(m_lines.size()), room);
    }
    m_edits = DialogFormEdits();
    if (m_kind == DialogKind::kInput) m_edits.AddLine(dialog.first, false, dialog.limit);
    if (m_kind == DialogKind::kLogin) {
        m_edits.AddLine(dialog.first, false, dialog.limit);
        m_edits.AddLine(dialog.second, true, dialog.limit);
    }
    m_edits.lineRects = m_layout.edits;
    m_edits.okRect = m_layout.ok;
    m_edits.cancelRect = m_layout.cancel;

    const SDL_Rect place = SDLForm_FitRect(area, m_layout.width, m_layout.height);
    if (!m_own.Make(dialog.caption, place, SDL_WINDOW_HIDDEN)) {
        Close();
        return false;
    }
    SDLFormServer_MarkOwned(m_own.Window(), owner);
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    bool server[3] = {};
    SDLFormServer_Holds(m_own.Window(), server);
    m_heldAtOpen[0] = keys[SDL_SCANCODE_RETURN] != 0 || server[0];
    m_heldAtOpen[1] = keys[SDL_SCANCODE_KP_ENTER] != 0 || server[1];
    m_heldAtOpen[2] = keys[SDL_SCANCODE_ESCAPE] != 0 || server[2];
    m_answered = std::move(answered);
    SDLForm_SetSideWindow(this);
    Draw();
    // Before the game's window is first shown (a dialog of the first
    // frame), the form waits for it: shown first, it would end below it.
    m_waitingForOwner = owner && (SDL_GetWindowFlags(owner) & SDL_WINDOW_HIDDEN) != 0;
    if (!m_waitingForOwner) Reveal();
    return true;
}

void ModelessForm::Reveal() {
    m_waitingForOwner = false;
    SDL_ShowWindow(m_own.Window());
    m_own.Present();
    // Shown, it takes the keyboard, as a dialog that comes up does.
    SDL_SetWindowInputFocus(m_own.Window());
}

void ModelessForm::Close() {
    m_answered = nullptr;
    if (SDLForm_SideWindow() == this) SDLForm_SetSideWindow(nullptr);
    // The keyboard goes to the window in front: a modal form up over the
    // game (the form was answered from its wait), else the owner.
    SDL_Window* modal = SDLForm_ModalWindow();
    m_own.Close(modal ? modal : m_owner);
    // With the display's connection lost nothing more is asked of it: the
    // video's hold is left for the process's end, as the game's is.
    if (m_video && !SDLServer_ConnectionLost()) SDLServer_EndVideo();
    m_owner = nullptr;
    m_video = false;
    m_font.reset();
}

bool ModelessForm::TakeEvent(const SDL_Event& e) {
    if (!m_own.Window()) return false;
    if (e.type == SDL_SYSWMEVENT) {
        // The game's too: it follows the server's events of every window.
        if (m_own.DestroyedBy(e)) {
            // Another client destroyed the form: answered as cancelled.
            End(DialogAnswer::kCancel);
            return true;
        }
        const int released = SDLFormServer_Release(e, m_own.Window());
        if (released >= 0) m_heldAtOpen[released] = false;
        return false;
    }
    if (e.type == RaiseEvent() && RaiseEvent() != uint32_t(-1)) {
        if (e.user.windowID == m_own.Id() && !m_waitingForOwner) {
            SDLFormServer_RaiseOnly(m_own.Window());
            // A modal form up stays in front of it.
            if (SDL_Window* modal = SDLForm_ModalWindow()) SDLFormServer_RaiseOnly(modal);
        }
        return true;
    }
    if (e.type == SDL_WINDOWEVENT && m_owner && e.window.windowID == SDL_GetWindowID(m_owner)) {
        // Taking the focus, a window raises itself; switched to full screen
        // (its size changed), it may be raised over the screen.
        const bool raised =
            e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
        if (e.window.event == SDL_WINDOWEVENT_SHOWN && m_waitingForOwner) {
            Reveal();
        } else if (raised && !m_waitingForOwner) {
            SDL_Event raise{};
            raise.type = RaiseEvent();
            raise.user.windowID = m_own.Id();
            SDL_PushEvent(&raise);
        }
        return false;
    }
    const uint32_t window = e.type == SDL_MOUSEMOTION ? e.motion.windowID : FormEventWindow(e);
    if (window != m_own.Id() || m_own.Id() == 0) return false;
    switch (e.type) {
        case SDL_MOUSEMOTION: return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                End(DialogAnswer::kCancel);
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                m_own.Present();
            }
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A modal form up over it holds the frame.
            if (SDLForm_AltEnterTaken(e, m_owner, SDLForm_ModalWindow() != nullptr)) return true;
            const SDL_Scancode code = e.key.keysym.scancode;
            const int held = code == SDL_SCANCODE_RETURN     ? 0
                             : code == SDL_SCANCODE_KP_ENTER ? 1
                             : code == SDL_SCANCODE_ESCAPE   ? 2
                                                             : -1;
            if (held >= 0 && m_heldAtOpen[held]) {
                // The press the form came up during answers nothing.
                if (e.type == SDL_KEYUP) m_heldAtOpen[held] = false;
                return true;
            }
            break;
        }
        default: break;
    }
    DialogFormEdits::State state = DialogFormEdits::State::kOpen;
    if (!SDLDialog_ScrollText(e, &m_layout.view)) state = m_edits.HandleEvent(e);
    if (state == DialogFormEdits::State::kOpen) {
        Draw();
        m_own.Present();
        return true;
    }
    End(state == DialogFormEdits::State::kOk ? DialogAnswer::kOk : DialogAnswer::kCancel);
    return true;
}

void ModelessForm::OwnerGoing(SDL_Window* owner) {
    if (m_own.Window() && owner == m_owner) End(DialogAnswer::kCancel);
}

void ModelessForm::End(DialogAnswer answer) {
    const auto& lines = m_edits.Lines();
    const std::string first = lines.size() > 0 ? lines[0].text : "";
    const std::string second = lines.size() > 1 ? lines[1].text : "";
    DialogAnswered answered = std::move(m_answered);
    Close();
    // Last: the answer may show the next dialog in this form.
    if (answered) answered(answer, first, second);
}

void ModelessForm::Draw() {
    SDL_Surface* canvas = m_own.Canvas();
    if (!canvas || !m_font) return;
    FormFont& font = *m_font;
    FormFill(canvas, {0, 0, canvas->w, canvas->h}, 0xF0F0F0);
    const ModelessLayout& l = m_layout;
    if (l.text.w > 0) {
        const bool scrolls = l.view.Scrolls();
        const int right = l.text.x + l.text.w - (scrolls ? kScrollBar : 0);
        if (scrolls)
            FormScrollBar(canvas, {right + 4, l.text.y, kScrollBar - 4, l.text.h}, l.view.top, l.view.rows,
                          l.view.total);
        int y = l.text.y;
        for (int row = 0; row < l.view.rows; ++row) {
            const size_t index = size_t(l.view.top + row);
            if (index >= m_lines.size()) break;
            const std::string& line = m_lines[index];
            const int x = l.centred ? l.text.x + std::max(0, (right - l.text.x - font.Width(line)) / 2) : l.text.x;
            font.Draw(canvas, x, y + 2, line, 0x000000, right);
            y += kFormTextLine;
        }
    }
    for (size_t i = 0; i < l.labels.size(); ++i) {
        const FormRect& r = l.labels[i];
        font.Draw(canvas, r.x, r.y + 4, l.labelTexts[i], 0x000000, r.x + r.w);
    }
    for (size_t i = 0; i < l.edits.size(); ++i)
        SDLDialog_DrawEdit(canvas, font, l.edits[i], m_edits.Shown(i), i == m_edits.Focus());
    // The default button (OK, Yes) is framed as the one Return presses.
    FormButton(canvas, font, l.ok, l.okLabel, true);
    if (l.cancel.w > 0) FormButton(canvas, font, l.cancel, l.cancelLabel, false);
}
