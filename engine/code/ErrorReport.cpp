// Runtime error reports, the error dialog's text and the event and key names.
#include "engine/code/ErrorReport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "engine/code/Calls.h"
#include "engine/code/Console.h"
#include "engine/code/RunState.h"
#include "engine/code/RuntimeError.h"
#include "engine/platform/MemoryManager.h"

// ---------------------------------------------------------------------------
// Services

const char* ErrorReportServices::ObjectName(int32_t) { return "<undefined>"; }
// Placeholder names are ordinary strings rather than null because the report passes them straight
// to %s.
const char* ErrorReportServices::RoomName() { return "<undefined>"; }
const char* ErrorReportServices::TimeLineName(int32_t) { return "<undefined>"; }
const char* ErrorReportServices::ShaderName() { return ""; }
bool ErrorReportServices::ShaderFragmentStage() { return false; }
int32_t ErrorReportServices::ActionIndex() { return 0; }
// Returning false leaves the caller's record as it was, and Error_Report then leaves out the "at"
// line between the header and the closing rule.
bool ErrorReportServices::RunningCode(RunningCodeInfo&) { return false; }
void ErrorReportServices::ClearInputState() {}
void ErrorReportServices::PostQuit() {}
bool ErrorReportServices::DebuggerAttached() { return false; }
void ErrorReportServices::DebuggerShowError(const char*) {}
void ErrorReportServices::BreakIntoDebugger() {}
void ErrorReportServices::ProcessMessages() {}
void ErrorReportServices::EndLaunchedGame() {}

namespace {

ErrorReportServices g_defaultServices;
// Never null: it starts at the defaults and ErrorReport_SetServices swaps null for them, so the
// code below calls through it without a test.
ErrorReportServices* g_services = &g_defaultServices;
// Null means no dialog is installed; ErrorDialog_Run then answers Ignore at once instead of
// waiting for a user.
IErrorDialog* g_dialog = nullptr;

constexpr int kRuleLength = 92;        // report rules
constexpr int kDialogRuleLength = 43;  // the rule above the dialog text
constexpr size_t kReportBuffer = 32768;

// A line of 92 copies of c.
struct Rule {
    // One byte more than the rule for the terminator, since the text is printed with %s.
    char text[kRuleLength + 1];
    explicit Rule(char c) {
        std::memset(text, c, kRuleLength);
        text[kRuleLength] = '\0';
    }
};

// A text shorter than the prefix simply does not match, because strncmp stops at the text's
// terminator.
bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The decimal number at the end of a name ("..._Step_2" gives 2); 0 when none.
int32_t TrailingNumber(const char* name) {
    // Scans backwards from the terminator, so digits earlier in the name do not count:
    // "tsl_Object_7_Step_12" stops at the last underscore and gives 12, not 7.
    const char* end = name + std::strlen(name);
    const char* digits = end;
    while (digits > name && digits[-1] >= '0' && digits[-1] <= '9') --digits;
    if (digits == end) return 0;
    return static_cast<int32_t>(std::strtol(digits, nullptr, 10));
}

}  // namespace

ErrorReportServices& ErrorReport_Services() { return *g_services; }

// The returned pointer is the previous services object, at first the built-in defaults, so a
// caller can pass it back later to restore what was there.
ErrorReportServices* ErrorReport_SetServices(ErrorReportServices* services) {
    return std::exchange(g_services, services ? services : &g_defaultServices);
}

// ---------------------------------------------------------------------------
// Error form and dialog

void ErrorForm_SetText(const char* text, bool ignoreAllowed) {
    // The old copy is released before the new one is made, so text must not be the pointer the
    // form itself holds.
    ErrorForm_ForgetText();
    g_ErrorForm.text = String_Duplicate(text);
    g_ErrorForm.ignoreAllowed = ignoreAllowed;
}

// Clearing the pointer after the free makes a second call harmless and lets ErrorForm_SetText call
// this without knowing whether a text is held.
void ErrorForm_ForgetText() {
    if (g_ErrorForm.text) MM_FREE(g_ErrorForm.text);
    g_ErrorForm.text = nullptr;
}

IErrorDialog* ErrorDialog_SetHandler(IErrorDialog* dialog) {
    return std::exchange(g_dialog, dialog);
}

// Copies the text one character at a time while normalising breaks: "a\n\nb" becomes a, CR LF, b,
// while three newlines in a row give two breaks, one for the first pair and one for the one left
// over. Null is treated as an empty text, which yields just the rule.
char* ErrorDialog_BuildText(const char* text) {
    if (text == nullptr) text = "";
    const size_t length = std::strlen(text);
    // The worst case is a text of lone line breaks, where each input character becomes two, hence
    // the doubling. The 256 extra bytes cover the rule with its two breaks (47 characters) and the
    // terminator.
    char* out = static_cast<char*>(MM_ALLOC(length * 2 + 256, false));
    char* w = out;
    char rule[kDialogRuleLength + 1];
    std::memset(rule, '_', kDialogRuleLength);
    rule[kDialogRuleLength] = '\0';
    w += std::snprintf(w, 256, "\r\n%s\r\n", rule);
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c == '\t') continue;
        if (c == '\r' || c == '\n') {
            *w++ = '\r';
            *w++ = '\n';
            // Swallows the second half of a pair, whether CR LF or two equal breaks. Looking one
            // ahead stays in bounds, since p[1] is at worst the terminator.
            if (p[1] == '\r' || p[1] == '\n') ++p;
            continue;
        }
        *w++ = c;
    }
    *w = '\0';
    return out;
}

// The debugger break comes before the dialog test, so g_BreakOnError works without a dialog too.
// With a dialog installed the calling thread is held for at least 200 ms before the dialog opens.
int ErrorDialog_Run() {
    if (g_BreakOnError) g_services->BreakIntoDebugger();
    if (g_dialog == nullptr) return kErrorDialogIgnore;  // no display: nothing may block
    // Let the window settle before the modal dialog takes over.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Messages are pumped after each pause, so those that arrive during the second wait are
    // handled as well before the dialog runs.
    g_services->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    g_services->ProcessMessages();
    return g_dialog->Run(g_ErrorForm);
}

// Two copies of the text exist here: the form keeps its own duplicate, which outlives this call,
// and the local one is freed before returning. The debugger gets the local copy, the dialog reads
// the form.
bool Error_ShowDialog(const char* text, bool ignoreAllowed) {
    char* dialogText = ErrorDialog_BuildText(text);
    ErrorForm_SetText(dialogText, ignoreAllowed);
    bool aborted = false;
    if (g_services->DebuggerAttached()) {
        // With a debugger attached no question is asked, so aborted stays false and the caller's
        // own abort flag alone decides whether the run ends.
        g_services->DebuggerShowError(dialogText);
    } else {
        aborted = ErrorDialog_Run() == kErrorDialogAbort;
    }
    MM_FREE(dialogText);
    return aborted;
}

// ---------------------------------------------------------------------------
// Reporting

void Error_ResetState() {
    // Must be cleared for errors to be reported again: while it is set, Error_ShowMessage returns
    // before doing anything.
    g_ErrorAbortInProgress = false;
    error_occurred = 0;
    // Freed before the fields are overwritten, because the value may still hold the last message
    // text. Afterwards it is the real number 0.
    error_last.Free();
    error_last.bits = 0;
    error_last.flags = 0;
    error_last.kind = kKindReal;
}

// Shows the text if allowed, records it, then ends the run if needed. The result 1 comes only from
// the call that starts the abort; later calls return 0 although the run is ending, so 0 does not
// mean that the run goes on.
int Error_ShowMessage(const char* text, bool abort) {
    if (g_ErrorAbortInProgress) return 0;
    if (text == nullptr) text = "";
    // Applied before the dialog is chosen, so under this option the user is not offered Ignore.
    if (g_AbortOnAllErrors) abort = true;
    if (!g_Headless && g_ErrorsShown) {
        if (abort) {
            // The answer is dropped on purpose: the run ends whatever the user clicks. In the
            // other branch the answer becomes the abort flag.
            Error_ShowDialog(text, false);
        } else {
            abort = Error_ShowDialog(text, true);
        }
    }
    // From here on the steps also run when no dialog was shown, so headless runs still record the
    // error and log it.
    g_services->ClearInputState();
    error_last.SetString(text);
    // While the debugger evaluates, only the console line is held back; error_last and
    // error_occurred are still set, so the evaluation can be seen to have failed.
    if (!g_DebuggerEvaluating) Console_Output()->Output("ERROR!!! :: %s\n", text);
    error_occurred = 1;
    if (!abort) return 0;
    // Set before the quit is posted, so errors raised while the run closes down are dropped
    // instead of opening more dialogs.
    g_ErrorAbortInProgress = true;
    PendingRoom = kPendingRoomCloseRunner;
    g_services->PostQuit();
    return 1;
}

// Collects the running code, the call stack and a header chosen by the event context, then joins
// them between two rules and hands the result to Error_ShowMessage. The exit code becomes 1 even
// for a non-fatal error the user ignores.
int Error_Report(const char* message, bool fatal) {
    if (message == nullptr) message = "";
    g_ExitCode = 1;
    const char* prefix = fatal ? "FATAL " : "";

    // The service counts actions from 0 and the report from 1, so the default index 0 prints as
    // action number 1.
    int32_t actionNumber = g_services->ActionIndex() + 1;
    RunningCodeInfo code = {nullptr, false, 0, nullptr};
    const bool running = g_services->RunningCode(code);
    // Null names and line texts become empty strings, since StartsWith and the %s formats below
    // need real strings.
    if (running && code.name == nullptr) code.name = "";
    if (running && code.hasDebugInfo) {
        if (code.lineText == nullptr) code.lineText = "";
        // For these names the number at the end of the name replaces the service's index: a name
        // ending in "_Step_2" reports action number 2.
        if (StartsWith(code.name, "tsl_Object")) actionNumber = TrailingNumber(code.name);
    }

    TErrStreamConsole callStack;
    // The temporary Rule lives until the end of this statement, so its text is still valid while
    // Output reads it.
    callStack.Output("%s\n", Rule('-').text);
    for (const StackTraceRecord* r = StackTrace_Head(); r; r = r->previous) {
        const char* name = r->name ? r->name : "";
        // A negative line marks a frame without a known line, and the line part is then left out.
        if (r->line < 0) {
            callStack.Output("called from - %s\n", name);
        } else {
            callStack.Output("called from - %s (line %d)\n", name, r->line);
        }
    }

    // Each snprintf below is bounded by this size, so an overlong message is cut at the end
    // instead of overrunning. The message comes last in each format, which keeps the location in
    // front of it intact.
    char* header = static_cast<char*>(MM_ALLOC(kReportBuffer, true));
    // Works on a copy, so service calls made while formatting cannot change the type, subtype or
    // index halfway through.
    const EventContextRecord context = EventContext;
    switch (context.type) {
        case kEventContextRoomCreation:
            std::snprintf(header, kReportBuffer, "%sFATAL ERROR in Room Creation Code for room %s\n\n\n%s\n", prefix,
                          g_services->RoomName(), message);
            break;
        case kEventContextTimeLine:
            std::snprintf(header, kReportBuffer, "%sERROR in\naction number %d\nat time step%d\nof time line %s:\n\n\n%s",
                          prefix, actionNumber, context.subtype, g_services->TimeLineName(context.objectIndex), message);
            break;
        case kEventContextShader: {
            const char* stage = g_services->ShaderFragmentStage()
                                    ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                    : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ";
            std::snprintf(header, kReportBuffer, "%s%s\n\n\n%s\n", stage, g_services->ShaderName(), message);
            break;
        }
        default: {
            // Copied: the object name may come from the same reused buffer as the event name.
            char eventName[512];
            std::snprintf(eventName, sizeof eventName, "%s", Event_GetName(context.type, context.subtype));
            std::snprintf(header, kReportBuffer, "%sERROR in\naction number %d\nof %s\nfor object %s:\n\n\n%s", prefix,
                          actionNumber, eventName, g_services->ObjectName(context.objectIndex), message);
            break;
        }
    }

    const Rule hashes('#');
    TErrStreamConsole report;
    report.Output("%s\n", hashes.text);
    // Appended rather than given to Output as its format, where a percent sign in the message
    // would be taken as a conversion.
    report.Append(header);
    report.Append("\n");
    if (running) {
        if (code.hasDebugInfo) {
            report.Output(" at %s (line %d) - %s\n", code.name, code.line, code.lineText);
        } else {
            report.Output("at %s\n", code.name);
        }
    }
    report.Output("%s\n", hashes.text);
    report.Append(callStack.Text());
    MM_FREE(header);

    // While the run is already aborting the finished report is dropped, but the exit code set at
    // the top stays.
    if (g_ErrorAbortInProgress) return 0;
    return Error_ShowMessage(report.Text(), fatal);
}

// ---------------------------------------------------------------------------
// Names

namespace {
// Two buffers, because Event_GetName formats a key or mouse name held in g_formattedName into
// g_eventName; with a single one, snprintf would read and write the same memory. Both are shared
// without a lock.
char g_eventName[512];
char g_formattedName[64];
}  // namespace

const char* Key_GetName(int32_t key) {
    switch (key) {
        case 0: return "<no key>";
        case 1: return "<any key>";
        case 8: return "<Backspace>";
        case 9: return "<Tab>";
        case 13: return "<Enter>";
        case 16: return "<Shift>";
        case 17: return "<Ctrl>";
        case 18: return "<Alt>";
        case 27: return "<Escape>";
        case 32: return "<Space>";
        case 33: return "<Page Up>";
        case 34: return "<Page Down>";
        case 35: return "<End>";
        case 36: return "<Home>";
        case 37: return "<Left>";
        case 38: return "<Up>";
        case 39: return "<Right>";
        case 40: return "<Down>";
        case 45: return "<Insert>";
        case 46: return "<Delete>";
        case 106: return "Keypad *";
        case 107: return "Keypad +";
        case 109: return "Keypad -";
        case 110: return "Keypad .";
        case 111: return "Keypad /";
        default: break;
    }
    // These codes equal the ASCII digits and capital letters, so the code itself is printed as the
    // character: 65 gives "A-key".
    if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90)) {
        std::snprintf(g_formattedName, sizeof g_formattedName, "%c-key", static_cast<char>(key));
    } else if (key >= 96 && key <= 105) {
        std::snprintf(g_formattedName, sizeof g_formattedName, "Keypad-%d", key - 96);
    } else if (key >= 112 && key <= 123) {
        // Counts from 1, so 112 gives "F1" and 123 gives "F12", whereas the keypad digits above
        // start at 0 for code 96.
        std::snprintf(g_formattedName, sizeof g_formattedName, "F%d", key - 111);
    } else {
        return "<unknown>";
    }
    return g_formattedName;
}

const char* MouseEvent_GetName(int32_t subtype) {
    static const char* const kFirst[] = {"Left Button",     "Right Button",   "Middle Button",  "No Button",
                                         "Left Pressed",    "Right Pressed",  "Middle Pressed", "Left Released",
                                         "Right Released",  "Middle Released", "Mouse Enter",   "Mouse Leave"};
    static const char* const kDirections[] = {"Left", "Right", "Up", "Down"};
    static const char* const kGlobal[] = {"Glob Left Button",    "Glob Right Button",   "Glob Middle Button",
                                          "Glob Left Pressed",   "Glob Right Pressed",  "Glob Middle Pressed",
                                          "Glob Left Released",  "Glob Right Released", "Glob Middle Released"};
    // The upper bound must match the last index of kFirst, which has 12 entries; the same holds
    // for the ranges that index kDirections and kGlobal.
    if (subtype >= 0 && subtype <= 11) return kFirst[subtype];
    if (subtype >= 16 && subtype <= 19) {
        std::snprintf(g_formattedName, sizeof g_formattedName, "Joystick 1 %s", kDirections[subtype - 16]);
    } else if (subtype >= 21 && subtype <= 28) {
        // Subtracting 20 makes buttons count from 1: 21 is button 1 and 28 is button 8. The second
        // joystick has the same layout 15 higher, and gaps such as 20 or 35 give "<unknown>".
        std::snprintf(g_formattedName, sizeof g_formattedName, "Joystick 1 Button %d", subtype - 20);
    } else if (subtype >= 31 && subtype <= 34) {
        std::snprintf(g_formattedName, sizeof g_formattedName, "Joystick 2 %s", kDirections[subtype - 31]);
    } else if (subtype >= 36 && subtype <= 43) {
        std::snprintf(g_formattedName, sizeof g_formattedName, "Joystick 2 Button %d", subtype - 35);
    } else if (subtype >= 50 && subtype <= 58) {
        return kGlobal[subtype - 50];
    } else if (subtype == 60) {
        return "Mouse Wheel Up";
    } else if (subtype == 61) {
        return "Mouse Wheel Down";
    } else {
        return "<unknown>";
    }
    return g_formattedName;
}

const char* OtherEvent_GetName(int32_t subtype) {
    static const char* const kFirst[] = {"Outside Room", "Intersect Boundary", "Game Start",    "Game End",
                                         "Room Start",   "Room End",           "No More Lives", "Animation End",
                                         "End Of Path",  "No More Health"};
    if (subtype >= 0 && subtype <= 9) return kFirst[subtype];
    if (subtype >= 10 && subtype <= 25) {
        // User events count from 0, so subtype 10 is "User Defined 0" and 25 is "User Defined 15";
        // the view numbers below start at 0 too.
        std::snprintf(g_formattedName, sizeof g_formattedName, "User Defined %d", subtype - 10);
    } else if (subtype == 30) {
        return "Close Button";
    } else if (subtype >= 40 && subtype <= 47) {
        std::snprintf(g_formattedName, sizeof g_formattedName, "Outside View %d", subtype - 40);
    } else if (subtype >= 50 && subtype <= 57) {
        std::snprintf(g_formattedName, sizeof g_formattedName, "Boundary View %d", subtype - 50);
    } else if (subtype == 58) {
        return "Animation Update";
    } else {
        return "<unknown>";
    }
    return g_formattedName;
}

const char* AsyncEvent_GetName(int32_t subtype) {
    switch (subtype) {
        case 60: return "Image Loaded";
        case 61: return "Sound Loaded";
        case 62: return "HTTP";
        case 63: return "Dialog";
        case 66: return "IAP";
        case 67: return "Cloud";
        case 68: return "Networking";
        case 69: return "Steam";
        case 70: return "Social";
        case 71: return "Push";
        case 72: return "Save-Load";
        case 73: return "Audio Recording";
        case 74: return "Audio Playback";
        case 75: return "System Event";
        default: return "<unknown>";
    }
}

const char* Event_GetName(int32_t type, int32_t subtype) {
    char* out = g_eventName;
    const size_t size = sizeof g_eventName;
    switch (type) {
        case 0: return "Create Event";
        case 1: return "Destroy Event";
        case 2: std::snprintf(out, size, "Alarm Event for alarm %d", subtype); break;
        case 3: std::snprintf(out, size, " Step Event%d", subtype); break;
        case 4: std::snprintf(out, size, " Step Event%s", g_services->ObjectName(subtype)); break;
        case 5: std::snprintf(out, size, "Keyboard Event for %s Key", Key_GetName(subtype)); break;
        case 6: std::snprintf(out, size, "Mouse Event for %s", MouseEvent_GetName(subtype)); break;
        case 7:
            // One event type covers both groups, split at 60: subtype 62 reads "Async Event:
            // HTTP", while 10 reads "Other Event: User Defined 0".
            if (subtype >= 60) {
                std::snprintf(out, size, "Async Event: %s", AsyncEvent_GetName(subtype));
            } else {
                std::snprintf(out, size, "Other Event: %s", OtherEvent_GetName(subtype));
            }
            break;
        case 8: return "Draw Event";
        case 9: std::snprintf(out, size, "Key Press Event for %s Key", Key_GetName(subtype)); break;
        case 10: std::snprintf(out, size, "Key Release Event for %s Key", Key_GetName(subtype)); break;
        case 14: return "PreCreate Event";
        default: return "<Unknown Event>";
    }
    // Reached only by the cases that format into g_eventName; fixed names have already returned as
    // literals. A caller that needs the text past the next call must copy it, as Error_Report
    // does.
    return out;
}
