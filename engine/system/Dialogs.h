// The message, question and input dialogs: the modal show_message,
// show_question, get_string and get_integer, and the asynchronous forms whose
// answers arrive as the dialog event (63) through the request list. The
// asynchronous ones wait in a queue and are shown one at a time, oldest
// first; on this platform each is modal while it is up. The forms themselves
// come from the platform (IDialogForms); with none installed (headless runs,
// errors hidden, no display) nothing is shown and every dialog is answered as
// cancelled. Main thread only, except that answers are filed under the
// request list's lock.
#pragma once

#include <cstddef>
#include <cstdint>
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

// What shows the forms and waits for the player. Texts are UTF-8.
class IDialogForms {
public:
    virtual ~IDialogForms() = default;
    // A text with one OK button (the asynchronous message).
    virtual DialogAnswer Message(const char* caption, const char* text) = 0;
    // A text with Yes and No.
    virtual DialogAnswer Question(const char* caption, const char* text) = 0;
    // A prompt over one edit line that starts with defaultText; on OK the
    // edit's text (at most `limit` bytes) in *text.
    virtual DialogAnswer Input(const char* caption, const char* prompt, const char* defaultText, size_t limit,
                               std::string* text) = 0;
    // "Login": a user name edit and a masked password edit, each at most
    // `limit` bytes; on OK both in *user and *password.
    virtual DialogAnswer Login(const char* defaultUser, const char* defaultPassword, size_t limit, std::string* user,
                               std::string* password) = 0;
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

// Installs the forms (kept alive by the caller); null leaves none. Returns the previous ones.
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
// Shows the oldest queued dialog (when none is up) and files its answer.
void DialogQueue_ShowNext();
// Queued dialogs, the one up included.
int32_t DialogQueue_Count();

// Fills the message, question and get_* names (registered by the
// interaction module, so after it) with their routines.
void Dialog_ReplaceBuiltins();
