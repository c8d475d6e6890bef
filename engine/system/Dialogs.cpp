// The message, question and input dialogs and their request queue.
#include "engine/system/Dialogs.h"

#include <cstdlib>
#include <cstring>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/Utf8.h"
#include "engine/code/Utf8Cut.h"
#include "engine/function/DsMap.h"
#include "engine/io/TextAndNumberHelpers.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/room/RoomSwitch.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/system/AsyncEvents.h"

namespace {

IDialogForms* g_forms = nullptr;
DialogDebuggerHooks g_debugger;
char* g_dialogCaption = nullptr;

constexpr int32_t kKindInput = int32_t(DialogKind::kInput), kKindQuestion = int32_t(DialogKind::kQuestion),
                  kKindMessage = int32_t(DialogKind::kMessage), kKindLogin = int32_t(DialogKind::kLogin);

int32_t DialogComplete(HttpRequestContext* record, void* userData, int32_t* mapOut);
void DialogProcess(HttpRequestContext* record);

struct DialogRequest;
DialogRequest* g_queue = nullptr;  // newest first; the tail is the one shown next
int32_t g_mode = 0;                // 3 while an asynchronous dialog is up
int32_t g_answering = -1;          // the id of the request being answered
IDialogForms* g_showing = nullptr;  // the forms that show it

void TakeDown();
void Unqueue(DialogRequest* request);

struct DialogRequest final : HttpRequestContext {
    DialogRequest(int32_t dialogKind, char* a, char* b, char* c)
        : HttpRequestContext(nullptr, 0, DialogComplete, nullptr, nullptr, false), kind(dialogKind) {
        text[0] = a;
        text[1] = b;
        text[2] = c;
        process = DialogProcess;
    }
    ~DialogRequest() override {
        // Freed while it is up (shut-down): its form goes with it.
        if (g_mode == 3 && g_answering == id) TakeDown();
        // Freed undelivered (shut-down): it must not stay queued.
        Unqueue(this);
        for (char* t : text)
            if (t) MM_FREE(t);
    }

    int32_t kind;
    char* text[3];  // input: caption, prompt, default; question and message: caption, text; login: user, password
    DialogRequest* queueNext = nullptr;
    bool shown = false;
    size_t userLength = 0;  // login answers: where the user name ends in the answer
};

// Out of the queue, where it stands in it.
void Unqueue(DialogRequest* request) {
    for (DialogRequest** link = &g_queue; *link; link = &(*link)->queueNext) {
        if (*link == request) {
            *link = request->queueNext;
            break;
        }
    }
    request->queueNext = nullptr;
}

const char* Or(const char* text) { return text ? text : ""; }

// A value as the dialogs show it: its text form, with "#" as a line break
// in games of the old format.
char* PreparedText(const ScriptValue& value) {
    char* text = ScriptValue_ToNewText(value, 256);
    if (text) String_HashToNewline(text);
    return text;
}

// The UTF-8 prefix of at most `limit` bytes (never half a character).
void CutToLimit(std::string* text, size_t limit) { text->resize(UTF8_FitBytes(text->data(), text->size(), limit)); }

// Around every modal form: the debugger keeps being served, and what the
// player pressed for the form does not reach the game.
bool DebuggerActive() { return g_debugger.active && g_debugger.active(); }

struct ModalScope {
    ModalScope() : debugger(DebuggerActive()) {
        if (debugger && g_debugger.startBackground) g_debugger.startBackground();
    }
    ~ModalScope() {
        if (debugger && g_debugger.stopBackground) g_debugger.stopBackground();
        RunnerHost_Input().ClearState();
    }
    bool debugger;
};

// Like every other line for the debugger, only in the new format and unless
// the header asks for quiet output.
void AnnounceModal() {
    if (DebuggerActive() && Support_GetMajorVersionSwitch() && HeaderDebugByte == 0 && g_debugger.noteModal)
        g_debugger.noteModal();
}

DialogAnswer AskInput(const char* caption, const char* prompt, const char* defaultText, size_t limit, std::string* out) {
    out->clear();
    if (!g_forms) return DialogAnswer::kNotShown;
    std::string start = Or(defaultText);
    CutToLimit(&start, limit);
    const DialogAnswer answer = g_forms->Input(Or(caption), Or(prompt), start.c_str(), limit, out);
    if (answer == DialogAnswer::kOk)
        CutToLimit(out, limit);
    else
        out->clear();
    return answer;
}

DialogAnswer AskQuestion(const char* caption, const char* text) {
    return g_forms ? g_forms->Question(Or(caption), Or(text)) : DialogAnswer::kNotShown;
}

DialogRequest* QueueTail() {
    DialogRequest* tail = g_queue;
    while (tail && tail->queueNext) tail = tail->queueNext;
    return tail;
}

DialogRequest* Queued(int32_t id) {
    for (DialogRequest* r = g_queue; r; r = r->queueNext)
        if (r->id == id) return r;
    return nullptr;
}

// The player's answer to the dialog up (the forms' dialog procedure): the
// request is finished with the kind's answer, and the next dialog may show.
void Answered(DialogAnswer answer, const std::string& first, const std::string& second) {
    if (g_mode != 3) return;  // taken down already
    const int32_t id = g_answering;
    g_mode = 0;
    g_answering = -1;
    g_showing = nullptr;
    const DialogRequest* request = Queued(id);
    if (!request) return;
    const bool ok = answer == DialogAnswer::kOk;
    switch (request->kind) {
        case kKindInput: {
            std::string text = first;
            CutToLimit(&text, kDialogInputLimit);
            DialogRequest_Finish(id, ok ? 1 : 0, ok ? text.c_str() : "");
            break;
        }
        case kKindQuestion: DialogRequest_Finish(id, ok ? 1 : 0, ok ? "1" : ""); break;
        case kKindMessage: DialogRequest_Finish(id, ok ? 1 : 0, ok ? "OK" : ""); break;
        default: {
            if (!ok) {
                DialogRequest_FinishLogin(id, 0, "");
                break;
            }
            std::string user = first, password = second;
            CutToLimit(&user, kDialogLoginLimit);
            CutToLimit(&password, kDialogLoginLimit);
            const std::string joined = user + "#" + password;
            DialogRequest_FinishLogin(id, user.size(), joined.c_str());
            break;
        }
    }
}

// The dialog up taken down unanswered: its forms close it.
void TakeDown() {
    IDialogForms* forms = g_showing;
    g_mode = 0;
    g_answering = -1;
    g_showing = nullptr;
    if (forms) forms->CloseModeless();
}

void ShowModeless(DialogRequest* request) {
    request->shown = true;
    g_mode = 3;
    g_answering = request->id;
    const int32_t id = request->id;
    ModelessDialog dialog;
    dialog.kind = static_cast<DialogKind>(request->kind);
    std::string first, second;
    if (dialog.kind == DialogKind::kLogin) {
        first = Or(request->text[0]);
        second = Or(request->text[1]);
        dialog.caption = "Login";
        dialog.limit = kDialogLoginLimit;
    } else {
        first = dialog.kind == DialogKind::kInput ? Or(request->text[2]) : "";
        dialog.caption = Or(request->text[0]);
        dialog.text = Or(request->text[1]);
        dialog.limit = kDialogInputLimit;
    }
    CutToLimit(&first, dialog.limit);
    CutToLimit(&second, dialog.limit);
    dialog.first = first.c_str();
    dialog.second = second.c_str();
    g_showing = g_forms;
    const bool shown = g_forms && g_forms->ShowModeless(dialog, Answered);
    // Not shown: answered as cancelled, so that the dialogs after it still come.
    if (!shown && g_mode == 3 && g_answering == id) {
        g_showing = nullptr;
        Answered(DialogAnswer::kNotShown, "", "");
    }
}

// Every walk of the request list: once the dialogs before it have been
// delivered, the oldest one waiting is shown.
void DialogProcess(HttpRequestContext*) { DialogQueue_ShowNext(); }

int32_t DialogComplete(HttpRequestContext* record, void*, int32_t* mapOut) {
    DialogRequest* request = static_cast<DialogRequest*>(record);
    const char* answer = request->block ? reinterpret_cast<const char*>(request->block) : "";
    const double id = static_cast<double>(request->id);
    const double status = static_cast<double>(request->httpStatus);
    if (request->kind == kKindMessage) {
        const DsMapPair pairs[] = {{"id", id, nullptr}, {"status", status, nullptr}};
        *mapOut = DsMap_CreateFromPairArray(pairs, 2);
    } else if (request->kind == kKindLogin) {
        const size_t length = std::strlen(answer);
        const size_t userLength = request->userLength <= length ? request->userLength : length;
        const std::string user(answer, userLength);
        // The password follows the "#" after the user name; nothing there: empty.
        const char* password = userLength < length ? answer + userLength + 1 : "";
        const DsMapPair pairs[] = {{"id", id, nullptr},
                                   {"username", 0, user.c_str()},
                                   {"password", 0, password},
                                   {"status", status, nullptr}};
        *mapOut = DsMap_CreateFromPairArray(pairs, 4);
    } else {
        const DsMapPair pairs[] = {{"id", id, nullptr},
                                   {"result", 0, answer},
                                   {"value", String_ToDouble(answer, nullptr), nullptr},
                                   {"status", status, nullptr}};
        *mapOut = DsMap_CreateFromPairArray(pairs, 4);
    }
    // Out of the queue: the next one shows at this walk's next pass.
    Unqueue(request);
    return kAsyncEventDialog;
}

int32_t Queue(int32_t kind, char* a, char* b, char* c) {
    DialogRequest* request = new DialogRequest(kind, a, b, c);
    request->queueNext = g_queue;
    g_queue = request;
    const int32_t id = request->id;
    if (!request->queueNext) DialogQueue_ShowNext();
    return id;
}

// ---------------------------------------------------------------------------
// Built-ins

void F_ShowMessage(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    char* text = argc > 0 ? PreparedText(args[0]) : nullptr;
    AnnounceModal();
    {
        ModalScope modal;
        if (!g_forms || g_forms->Message(Or(text)) == DialogAnswer::kNotShown)
            RunnerHost_Window().ShowMessageBox(Or(text));
    }
    if (text) MM_FREE(text);
}

void F_ShowQuestion(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    char* text = argc > 0 ? PreparedText(args[0]) : nullptr;
    AnnounceModal();
    bool yes;
    {
        ModalScope modal;
        yes = Dialog_Question(Dialog_GetCaption(), Or(text));
    }
    if (text) MM_FREE(text);
    Console_Debug()->Output(yes ? "Finished dialog - IDOK\n" : "Finished dialog - IDCANCEL\n");
    result.SetReal(yes ? 1.0 : 0.0);
}

// get_string and get_integer: the prompt as it is, the default as a value's text.
bool AskModal(int argc, ScriptValue* args, std::string* answer) {
    char* defaultText = argc > 1 ? PreparedText(args[1]) : nullptr;
    bool ok;
    {
        ModalScope modal;
        ok = Dialog_InputQuery(Dialog_GetCaption(), argc > 0 ? Arg_GetString(args, 0) : "", Or(defaultText), answer);
    }
    if (defaultText) MM_FREE(defaultText);
    return ok;
}

void F_GetString(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    std::string answer;
    result.SetString(AskModal(argc, args, &answer) ? answer.c_str() : "");
}

void F_GetInteger(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    std::string answer;
    if (AskModal(argc, args, &answer))
        result.SetReal(String_ToDouble(answer.c_str(), nullptr));
    else
        result.SetUndefined();
}

void F_ShowMessageAsync(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    char* text = argc > 0 ? PreparedText(args[0]) : nullptr;
    result.SetReal(Queue(kKindMessage, String_Duplicate(Dialog_GetCaption()), text, nullptr));
}

void F_ShowQuestionAsync(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    char* text = argc > 0 ? PreparedText(args[0]) : nullptr;
    result.SetReal(Queue(kKindQuestion, String_Duplicate(Dialog_GetCaption()), text, nullptr));
}

void F_GetStringAsync(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    char* prompt = String_Duplicate(argc > 0 ? Arg_GetString(args, 0) : "");
    char* defaultText = argc > 1 ? PreparedText(args[1]) : nullptr;
    result.SetReal(Queue(kKindInput, String_Duplicate(Dialog_GetCaption()), prompt, defaultText));
}

void F_GetLoginAsync(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    char* user = argc > 0 ? PreparedText(args[0]) : nullptr;
    char* password = argc > 1 ? PreparedText(args[1]) : nullptr;
    result.SetReal(Queue(kKindLogin, user, password, nullptr));
}

}  // namespace

void Dialog_SetDebuggerHooks(const DialogDebuggerHooks& hooks) { g_debugger = hooks; }

const char* Dialog_GetCaption() { return g_dialogCaption ? g_dialogCaption : ""; }
void Dialog_SetCaption(const char* text) {
    char* copy = String_Duplicate(text ? text : "");
    MM_FREE(g_dialogCaption);
    g_dialogCaption = copy;
}

IDialogForms* Dialog_SetForms(IDialogForms* forms) {
    IDialogForms* old = g_forms;
    g_forms = forms;
    // The forms that show the dialog up go: it goes with them, and is answered
    // as cancelled so that the dialogs after it still come.
    if (g_mode == 3 && g_showing && g_showing != forms) {
        IDialogForms* showing = g_showing;
        g_showing = nullptr;
        showing->CloseModeless();
        Answered(DialogAnswer::kCancel, "", "");
    }
    return old;
}

IDialogForms* Dialog_Forms() { return g_forms; }

bool Dialog_AskFormsForFile(const FileDialogRequest& request, char* path, int32_t size) {
    if (!g_forms || size <= 0) return false;
    std::string chosen;
    DialogAnswer answer;
    {
        ModalScope modal;
        answer = g_forms->File(request, &chosen);
    }
    if (answer != DialogAnswer::kOk || chosen.empty() || chosen.size() >= static_cast<size_t>(size)) return false;
    std::memcpy(path, chosen.c_str(), chosen.size() + 1);
    return true;
}

bool Dialog_InputQuery(const char* caption, const char* prompt, const char* defaultText, std::string* text) {
    return AskInput(caption, prompt, defaultText, kDialogInputLimit, text) == DialogAnswer::kOk;
}

bool Dialog_Question(const char* caption, const char* text) { return AskQuestion(caption, text) == DialogAnswer::kOk; }

bool DialogRequest_Finish(int32_t id, int32_t status, const char* text) {
    MutexLock lock(Async_HttpMutex());
    HttpRequestContext* record = Async_FindRequest(id);
    if (!record || record->completion != DialogComplete) return false;
    const size_t length = std::strlen(Or(text)) + 1;
    uint8_t* block = static_cast<uint8_t*>(MM_ALLOC(length, false));
    if (block) std::memcpy(block, Or(text), length);
    if (record->block) MM_FREE(record->block);
    record->block = block;
    record->blockSize = block ? static_cast<int32_t>(length) : 0;
    record->byteCount = record->blockSize;
    record->httpStatus = status;
    record->status = kAsyncStateFinished;
    return true;
}

bool DialogRequest_FinishLogin(int32_t id, size_t userLength, const char* text) {
    MutexLock lock(Async_HttpMutex());
    HttpRequestContext* record = Async_FindRequest(id);
    if (!record || record->completion != DialogComplete) return false;
    static_cast<DialogRequest*>(record)->userLength = userLength;
    return DialogRequest_Finish(id, userLength > 0 ? static_cast<int32_t>(userLength + 1) : 0, text);
}

void DialogQueue_ShowNext() {
    if (g_mode == 3) return;  // one at a time
    DialogRequest* tail = QueueTail();
    if (!tail || tail->shown) return;
    ShowModeless(tail);
}

bool DialogQueue_Showing() { return g_mode == 3; }

int32_t DialogQueue_Count() {
    int32_t n = 0;
    for (DialogRequest* r = g_queue; r; r = r->queueNext) ++n;
    return n;
}

void Dialog_ReplaceBuiltins() {
    Function_Replace("show_message", F_ShowMessage);
    Function_Replace("show_question", F_ShowQuestion);
    Function_Replace("get_string", F_GetString);
    Function_Replace("get_integer", F_GetInteger);
    Function_Replace("show_message_async", F_ShowMessageAsync);
    Function_Replace("show_question_async", F_ShowQuestionAsync);
    Function_Replace("get_string_async", F_GetStringAsync);
    Function_Replace("get_integer_async", F_GetStringAsync);  // the same form; value holds the number
    Function_Replace("get_login_async", F_GetLoginAsync);
}
