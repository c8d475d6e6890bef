// The message, question and input dialogs: the modal show_message,
// show_question, get_string and get_integer, and the asynchronous forms whose
// answers arrive as the dialog event (63) through the request list. The
// asynchronous ones wait in a queue and are shown one at a time, oldest
// first, each modeless: the game's frames go on while it is up, and the
// player's answer is filed when given. The forms themselves come from the
// platform (IDialogForms); with none installed (headless runs, no display),
// or where one cannot be shown, nothing is shown and the dialog is answered
// as cancelled. Main thread only, except that answers are filed under the
// request list's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/system/FileDialogs.h"

// Edits take at most this many bytes: the input edit's answer, and each of
// the login form's user name and password (so their joined text fits).
inline constexpr size_t kDialogInputLimit = 8193;
inline constexpr size_t kDialogLoginLimit = 4096;

enum class DialogAnswer : int32_t {
    kOk,        // OK or Yes
    kCancel,    // Cancel, No, or the form closed
    kNotShown,  // no form could be shown: taken as cancelled
};

// The kinds of asynchronous dialog, numbered as their requests hold them.
enum class DialogKind : int32_t { kInput = 0, kQuestion = 1, kMessage = 2, kLogin = 3 };

// An asynchronous dialog as the forms are to show it. Input: the caption, the
// prompt (text) and the edit's default (first); question and message: the
// caption and the text; login ("Login"): the default user name (first) and
// password (second, masked). Each edit takes at most `limit` bytes.
struct ModelessDialog {
    DialogKind kind = DialogKind::kMessage;
    const char* caption = "";
    const char* text = "";
    const char* first = "";
    const char* second = "";
    size_t limit = 0;
};

// The player's answer to the modeless dialog: kOk for OK or Yes, kCancel for
// Cancel, No or the form closed; input: the edit's text in `first`; login:
// the user name in `first` and the password in `second`.
using DialogAnswered = std::function<void(DialogAnswer answer, const std::string& first, const std::string& second)>;

// What shows the forms. Texts are UTF-8.
class IDialogForms {
public:
    virtual ~IDialogForms() = default;
    // A text with OK, waited for (show_message), captioned with the
    // window's title. Forms without one show nothing: the game's window
    // then shows its box (File_ShowMessageBox).
    virtual DialogAnswer Message(const char* text) {
        (void)text;
        return DialogAnswer::kNotShown;
    }
    // A text with Yes and No, waited for (show_question).
    virtual DialogAnswer Question(const char* caption, const char* text) = 0;
    // A prompt over one edit line that starts with defaultText, waited for;
    // on OK the edit's text (at most `limit` bytes) in *text.
    virtual DialogAnswer Input(const char* caption, const char* prompt, const char* defaultText, size_t limit,
                               std::string* text) = 0;
    // Shows an asynchronous dialog and returns at once, the dialog left up
    // while the game goes on; false when none could be shown. One at a time.
    // `answered` is called once, on the main thread, when the player answers
    // (from the window's pump, or from within this call), never after
    // CloseModeless.
    virtual bool ShowModeless(const ModelessDialog& dialog, DialogAnswered answered) = 0;
    // Takes the modeless dialog down unanswered (its request is gone).
    virtual void CloseModeless() = 0;
    // The open or save file form; on OK the chosen path in *path. Forms
    // without one show nothing.
    virtual DialogAnswer File(const FileDialogRequest& request, std::string* path) {
        (void)request;
        (void)path;
        return DialogAnswer::kNotShown;
    }
};
// The caption of the engine's own dialogs; the window caption replaces it.
const char* Dialog_GetCaption();
void Dialog_SetCaption(const char* text);  // null becomes ""

// The remote debugger's part around every modal form, installed by the
// debugger: while a form waits the debugger is served from a thread of its
// own, and the form is noted in its event log. Null members: nothing.
struct DialogDebuggerHooks {
    bool (*active)() = nullptr;  // a tool is connected
    void (*startBackground)() = nullptr;
    void (*stopBackground)() = nullptr;
    void (*noteModal)() = nullptr;  // logs "Show modal dialog"
};
void Dialog_SetDebuggerHooks(const DialogDebuggerHooks& hooks);

// Installs the forms (kept alive by the caller); null leaves none. Returns
// the previous ones. A modeless dialog the previous ones show is taken down
// and answered as cancelled.
IDialogForms* Dialog_SetForms(IDialogForms* forms);
IDialogForms* Dialog_Forms();

// The file dialog hook that asks the installed forms' File (under the same
// modal scope as the other forms); what the runner installs with the forms.
// A path that does not fit the buffer is taken as cancelled, never cut.
bool Dialog_AskFormsForFile(const FileDialogRequest& request, char* path, int32_t size);

// The modal forms with the dialog caption. True on OK (the edit's text in
// *text) or Yes.
bool Dialog_InputQuery(const char* caption, const char* prompt, const char* defaultText, std::string* text);
bool Dialog_Question(const char* caption, const char* text);

// Files the answer of the request with the id (under the request list's
// lock): finished, the status value, and the text (with its terminator) as
// its data. The login form's answer is the user name, "#" and the password
// in one text with the user name's length; its status value is that length
// plus one, or 0 for an empty user name. False when no such request is listed.
bool DialogRequest_Finish(int32_t id, int32_t status, const char* text);
bool DialogRequest_FinishLogin(int32_t id, size_t userLength, const char* text);
// Shows the oldest queued dialog modeless, when none is up; its answer is
// filed when the player gives it.
void DialogQueue_ShowNext();
// Whether an asynchronous dialog is up, waiting for its answer.
bool DialogQueue_Showing();
// Queued dialogs, the one up included.
int32_t DialogQueue_Count();

// Fills the message, question and get_* names (registered by the
// interaction module, so after it) with their routines.
void Dialog_ReplaceBuiltins();
