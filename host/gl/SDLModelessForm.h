// The asynchronous dialogs' form: a window of the host's own that the game
// does not wait for, owned by the game's window (the window manager keeps it
// above its owner; it goes before its owner does), drawn in software with
// the forms' face and parts and laid out after the dialogs' designs, two
// pixels a design unit, its text grown to its lines. The game's pump hands
// it its events (SDLSideWindow), and the player's answer goes to the caller
// as it is given.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/system/Dialogs.h"
#include "host/gl/SDLDialogForms.h"
#include "host/gl/SDLFormWindow.h"

// Where a form's parts lie (window pixels). Input: the prompt over the edit,
// OK and Cancel below on the right; question: the text centred, Yes on the
// left and No on the right; message: the text, OK below on the right;
// login: "Username" and "Password" beside their edits, OK on the left and
// Cancel on the right.
struct ModelessLayout {
    int width = 0, height = 0;
    FormRect text{0, 0, 0, 0};  // the prompt or text (none for login)
    bool centred = false;       // each line of the text centred
    std::vector<FormRect> edits;
    std::vector<FormRect> labels;
    std::vector<std::string> labelTexts;
    FormRect ok{0, 0, 0, 0}, cancel{0, 0, 0, 0};  // cancel: none for message
    const char* okLabel = "OK";
    const char* cancelLabel = "";
    DialogTextView view;  // the text's lines in view
};

// The width a kind's text is wrapped at: its text control's.
int SDLModeless_TextWidth(DialogKind kind);
// The layout of a kind for a text of `lines` lines: the text control takes
// their height and the form grows (or shrinks) by the difference to its
// designed height, the parts below it moving with it. Where the form would
// be taller than `maxHeight`, the text shows as many lines as leave it no
// taller (at least one), and scrolls.
ModelessLayout SDLModeless_Layout(DialogKind kind, int lines, int maxHeight);

class ModelessForm final : public SDLSideWindow {
public:
    ModelessForm() = default;
    ~ModelessForm() override;
    ModelessForm(const ModelessForm&) = delete;
    ModelessForm& operator=(const ModelessForm&) = delete;

    // Shows the dialog over `owner` (null: none), centred on its display and
    // given the keyboard, and returns at once; false when none can be shown
    // now (SDLDialog_MayShow says no, SDL's video is not up, no face, no
    // window), or while another form of this kind is up.
    bool Open(const ModelessDialog& dialog, SDL_Window* owner, DialogAnswered answered);
    // Takes the form down unanswered; the keyboard goes back to the owner
    // where the form had it.
    void Close();
    SDL_Window* Window() const override { return m_own.Window(); }
    const ModelessLayout& Layout() const { return m_layout; }

    // The form's own events: typed text, keys (Return answers OK or Yes,
    // Escape Cancel or No; a Return or Escape held since before the form
    // came up answers nothing until let go; Alt+Enter is the game's,
    // SDLForm_AltEnterTaken), clicks, the wheel and the page keys over a
    // text that scrolls, a close (Cancel or No), exposure. Of the owner's,
    // which stay the owner's, three are seen: its first showing shows a form
    // that waited for it (one shown before would end below it), and each
    // time it takes the focus (and raises itself) or changes its size (a
    // display switched to full screen) the form is raised again over it once
    // the event has been handled, as an owned window stays above its owner,
    // and a modal form up is raised in front of both.
    bool TakeEvent(const SDL_Event& e) override;
    // The owner going takes the form down, answered as Cancel.
    void OwnerGoing(SDL_Window* owner) override;

private:
    void Draw();
    void End(DialogAnswer answer);
    void Reveal();

    DialogKind m_kind = DialogKind::kMessage;
    DialogAnswered m_answered;
    ModelessLayout m_layout;
    std::vector<std::string> m_lines;  // the text's wrapped lines
    DialogFormEdits m_edits;
    std::unique_ptr<FormFont> m_font;
    SDLOwnWindow m_own;
    SDL_Window* m_owner = nullptr;
    bool m_video = false;
    bool m_waitingForOwner = false;  // opened while its owner was hidden
    // Return, keypad Enter and Escape held as the form came up.
    bool m_heldAtOpen[3] = {};
};
