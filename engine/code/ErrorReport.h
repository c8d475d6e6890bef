// Runtime error reporting: builds the text the user sees when game code or the
// runtime fails (which room creation code, time line, event or shader, where
// in the code, and the script call stack), shows it in the error dialog or only
// logs it, and ends the run when the error is fatal or the user aborts. Also
// names events, keys and mouse buttons for those texts.
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"

// ---------------------------------------------------------------------------
// What the report needs from subsystems above the value runtime. The defaults
// stand in until those subsystems install theirs: names read "<undefined>",
// no code is running, and there is no input, window or remote debugger.

struct RunningCodeInfo {
    const char* name;      // the code's (or script's) name
    bool hasDebugInfo;     // line and lineText are known
    int32_t line;          // source line of the current code position
    const char* lineText;  // that line's text
};

class ErrorReportServices {
public:
    virtual ~ErrorReportServices() = default;

    virtual const char* ObjectName(int32_t objectIndex);
    virtual const char* RoomName();  // the current room
    virtual const char* TimeLineName(int32_t timeLineIndex);
    virtual const char* ShaderName();  // the shader being compiled
    virtual bool ShaderFragmentStage();  // its fragment stage was being compiled
    virtual int32_t ActionIndex();  // index of the running action (0 for compiled code)
    // The code record being run, when there is one.
    virtual bool RunningCode(RunningCodeInfo& info);

    virtual void ClearInputState();  // keys held at the error must not fire later
    virtual void PostQuit();         // wake the run loop so it closes the runner
    virtual bool DebuggerAttached();
    virtual void DebuggerShowError(const char* text);  // hand the text over and run its update once
    virtual void BreakIntoDebugger();  // must not end the process when none is attached
    virtual void ProcessMessages();
    // Ends a game launched by another game (game_end without an exit code).
    virtual void EndLaunchedGame();
};

ErrorReportServices& ErrorReport_Services();
// Installs the services (the caller keeps them alive); null restores the defaults.
ErrorReportServices* ErrorReport_SetServices(ErrorReportServices* services);

// ---------------------------------------------------------------------------
// The error dialog ("Code Error": the text, Abort, Ignore when allowed, Copy,
// Clear). The platform layer provides it; without one, nothing is shown and
// the answer is Ignore.

struct ErrorForm {
    char* text;          // owned; null when forgotten
    bool ignoreAllowed;
};
inline ErrorForm g_ErrorForm = {nullptr, false};
void ErrorForm_SetText(const char* text, bool ignoreAllowed);
void ErrorForm_ForgetText();  // the dialog's Clear

inline constexpr int kErrorDialogAbort = 1;
inline constexpr int kErrorDialogIgnore = 0;

class IErrorDialog {
public:
    virtual ~IErrorDialog() = default;
    // Runs the dialog modally over g_ErrorForm; kErrorDialogAbort or kErrorDialogIgnore.
    virtual int Run(const ErrorForm& form) = 0;
};
IErrorDialog* ErrorDialog_SetHandler(IErrorDialog* dialog);  // returns the previous one

// ---------------------------------------------------------------------------
// Error state

inline bool g_ErrorAbortInProgress = false;  // once set, further messages are dropped
inline uint8_t error_occurred = 0;            // set by every shown message
inline ScriptValue error_last{};              // the last message text

// Back to no error (runner restart, tests).
void Error_ResetState();

// ---------------------------------------------------------------------------
// Reporting

// Builds the full report around the message (with "FATAL " when fatal) and
// shows it. The result is Error_ShowMessage's, or 0 when an abort is in progress.
int Error_Report(const char* message, bool fatal);
// Shows or logs the text ("ERROR!!! :: " on the output console); with the
// abort flag (or the abort-on-all-errors option, or the user's Abort) the run
// ends: PendingRoom -400. 1 when the run is being aborted, else 0.
int Error_ShowMessage(const char* text, bool abort);
// The dialog text built from the text, shown through the remote debugger when
// attached (never an abort) or the dialog. True when the user chose Abort.
bool Error_ShowDialog(const char* text, bool ignoreAllowed);
int ErrorDialog_Run();

// The text the dialog shows: a rule of 43 "_", then the text with every line
// break as CR LF (a pair of breaks counts as one) and no TAB characters. The
// caller frees it with MM_FREE.
char* ErrorDialog_BuildText(const char* text);

// ---------------------------------------------------------------------------
// Names for the texts. Each returns a buffer reused by the next call.

const char* Event_GetName(int32_t type, int32_t subtype);
const char* Key_GetName(int32_t key);
const char* MouseEvent_GetName(int32_t subtype);
const char* OtherEvent_GetName(int32_t subtype);
const char* AsyncEvent_GetName(int32_t subtype);
