// Runtime error reports: the report's forms, showing and logging, aborting,
// the dialog text, the names of events and keys, and Error_Runtime's path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code/Calls.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/RuntimeError.h"
#include "engine/platform/Fatal.h"

namespace error_report {

// Collects what the fatal handler receives. It is a global because the handler is a plain function
// with no access to the fixture, so SetUp has to empty it before each test.
std::vector<std::string> g_fatal;
// Returns normally, so a test carries on after Error_Runtime has reached the fatal handler and can
// even raise a second runtime error.
void RecordFatal(const char* text) { g_fatal.emplace_back(text); }

// Collects console lines.
class RecordingConsole final : public tagIConsole {
public:
    bool Query(int, int) override { return true; }
    void OutputV(const char* fmt, va_list args) override {
        char text[65536];
        std::vsnprintf(text, sizeof text, fmt, args);
        // One entry stands for one OutputV call, not one line of text: a whole report with many
        // line breaks counts as a single element. Text beyond the buffer is cut by vsnprintf.
        lines.emplace_back(text);
    }
    std::vector<std::string> lines;
};

// Stands in for the engine: the fields a test sets decide the answers, and the counters record
// which side effects the error code asked for.
class FakeServices final : public ErrorReportServices {
public:
    // Knows index 3 alone. Any other index yields "<undefined>", which a header case with object 9
    // relies on.
    const char* ObjectName(int32_t index) override { return index == 3 ? "o_Player" : "<undefined>"; }
    const char* RoomName() override { return "r_Start"; }
    const char* TimeLineName(int32_t index) override { return index == 5 ? "tl_Intro" : "<undefined>"; }
    const char* ShaderName() override { return "sh_Glow"; }
    bool ShaderFragmentStage() override { return fragment; }
    int32_t ActionIndex() override { return actionIndex; }
    bool RunningCode(RunningCodeInfo& info) override {
        // Leaves info untouched when no code is running, so the report gets its "at ..." line only
        // in tests that set running.
        if (!running) return false;
        info = code;
        return true;
    }
    void ClearInputState() override { ++inputClears; }
    void PostQuit() override { ++quits; }
    bool DebuggerAttached() override { return debugger; }
    void DebuggerShowError(const char* text) override { debuggerTexts.emplace_back(text); }
    void BreakIntoDebugger() override { ++breaks; }
    void EndLaunchedGame() override { ++gameEnds; }

    bool fragment = false;
    // Zero-based. The report prints it plus one, so 0 appears as "action number 1" and 6 as
    // "action number 7".
    int32_t actionIndex = 0;
    bool running = false;
    // In order: the code's name, whether it has debug information, the line number and the source
    // text of that line.
    RunningCodeInfo code = {nullptr, false, 0, nullptr};
    int inputClears = 0;
    int quits = 0;
    bool debugger = false;
    std::vector<std::string> debuggerTexts;
    int breaks = 0;
    int gameEnds = 0;
};

class FakeDialog final : public IErrorDialog {
public:
    int Run(const ErrorForm& form) override {
        ++runs;
        lastIgnoreAllowed = form.ignoreAllowed;
        // Copied into a string so a test can check it after Run returns, without relying on how
        // long the form's text lives. A null text is recorded as empty.
        lastText = form.text ? form.text : "";
        return answer;
    }
    int answer = kErrorDialogIgnore;
    int runs = 0;
    bool lastIgnoreAllowed = false;
    std::string lastText;
};

// The report frames its body with two rows of 92 hashes, then a row of 92 dashes that the call
// stack follows.
const std::string kHashes(92, '#');
const std::string kDashes(92, '-');

// Swaps in the recording fakes around each test and puts the former handlers back. GoogleTest
// builds a new fixture object per test, so counters and recorded lines start empty, while the
// engine's globals persist and must be reset by hand.
class ErrorReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_fatal.clear();
        m_oldFatal = Fatal_SetHandler(RecordFatal);
        m_oldOutput = Console_SetOutput(&m_console);
        m_oldServices = ErrorReport_SetServices(&m_services);
        m_oldDialog = ErrorDialog_SetHandler(&m_dialog);
        // Read before the next call replaces it, because TearDown needs the former cell to restore
        // it.
        m_oldCell = g_StackTraceCell;
        // Stack trace records pushed by a test now hang off the fixture's own m_head, so the test
        // can inspect the list and the call stack starts empty.
        StackTrace_SetHeadCell(&m_head);
        // Clears any abort left in progress. Otherwise the errors of the next test would be
        // dropped without a trace.
        Error_ResetState();
        PendingRoom = kPendingRoomNone;
        // The fields are object, event type and event subtype, so this is the Create event of
        // object 3, "o_Player".
        EventContext = {3, 0, 0};
        g_ExitCode = 0;
        g_ErrorsShown = true;
        g_Headless = true;  // most tests only log; the dialog tests switch this off
        g_AbortOnAllErrors = false;
        g_BreakOnError = false;
        g_LaunchedGame = false;
        g_DebuggerEvaluating = false;
        g_ErrorRaised = false;
    }
    void TearDown() override {
        // The cell points into the fixture, as do the console, services and dialog below, so all
        // must be detached before the fixture object is destroyed.
        StackTrace_SetHeadCell(m_oldCell);
        ErrorDialog_SetHandler(m_oldDialog);
        ErrorReport_SetServices(m_oldServices);
        Console_SetOutput(m_oldOutput);
        Fatal_SetHandler(m_oldFatal);
        Error_ResetState();
        ErrorForm_ForgetText();
        PendingRoom = kPendingRoomNone;
        EventContext = {-1, 0, 0};
        g_ExitCode = 0;
        g_ErrorsShown = true;
        g_Headless = false;
        g_AbortOnAllErrors = false;
        g_BreakOnError = false;
        g_LaunchedGame = false;
        g_DebuggerEvaluating = false;
        g_ErrorRaised = false;
    }

    // Maps a null text to an empty string, since building a std::string from null is undefined.
    std::string LastReport() const { return error_last.GetStringText() ? error_last.GetStringText() : ""; }

    FatalHandler m_oldFatal = nullptr;
    tagIConsole* m_oldOutput = nullptr;
    ErrorReportServices* m_oldServices = nullptr;
    IErrorDialog* m_oldDialog = nullptr;
    StackTraceRecord** m_oldCell = nullptr;
    StackTraceRecord* m_head = nullptr;
    RecordingConsole m_console;
    FakeServices m_services;
    FakeDialog m_dialog;
};

TEST_F(ErrorReportTest, FatalObjectEventReportNamesEventObjectCodeLineAndCallStack) {
    StackTraceRecord outer, inner;
    StackTrace_Push(outer, "tsl_Script_A");
    outer.line = 4;
    StackTrace_Push(inner, "draw_text");
    inner.line = -1;
    EventContext = {3, 3, 0};
    m_services.running = true;
    // With debug information the action number comes from the end of the name: "_2" gives "action
    // number 2", although actionIndex is 0 and would have given 1.
    m_services.code = {"tsl_Object_o_Player_Step_2", true, 12, "x += 1;"};

    EXPECT_EQ(Error_Report("boom", true), 1);

    // The call stack lists the newest record first, so draw_text, pushed last, comes before
    // tsl_Script_A. The odd spacing in " Step Event0" and " at" is part of the exact text being
    // checked.
    const std::string expected = kHashes + "\n" +
                                 "FATAL ERROR in\naction number 2\nof  Step Event0\nfor object o_Player:\n\n\nboom\n" +
                                 " at tsl_Object_o_Player_Step_2 (line 12) - x += 1;\n" + kHashes + "\n" + kDashes +
                                 "\n" + "called from - draw_text\n" + "called from - tsl_Script_A (line 4)\n";
    EXPECT_EQ(LastReport(), expected);
    ASSERT_EQ(m_console.lines.size(), 1u);
    EXPECT_EQ(m_console.lines[0], "ERROR!!! :: " + expected + "\n");
    EXPECT_EQ(g_ExitCode, 1);
    EXPECT_EQ(error_occurred, 1);
    EXPECT_EQ(PendingRoom, kPendingRoomCloseRunner);
    EXPECT_TRUE(g_ErrorAbortInProgress);
    EXPECT_EQ(m_services.quits, 1);
    EXPECT_EQ(m_services.inputClears, 1);
    EXPECT_EQ(m_dialog.runs, 0);  // headless: never a dialog
    // The records are locals of this test, so they are taken off in reverse order of pushing
    // before they go out of scope, which leaves the list empty.
    StackTrace_Restore(&inner);
    StackTrace_Restore(&outer);
    EXPECT_EQ(m_head, nullptr);
}

TEST_F(ErrorReportTest, HeaderFormsFollowTheEventContext) {
    struct Case {
        EventContextRecord context;
        bool fatal;
        bool fragment;
        int32_t actionIndex;
        std::string header;
    };
    // The type picks the form: -2 is room creation code, -1 a shader, 100000 a time line whose
    // subtype is the step, and the rest are object events. Room and shader headers say "FATAL
    // ERROR" even for non-fatal errors; a fatal room error gets a second "FATAL". Those two forms
    // also add a line break after the message.
    const Case cases[] = {
        {{-1, -2, -1}, true, false, 0, "FATAL FATAL ERROR in Room Creation Code for room r_Start\n\n\nmsg\n"},
        {{-1, -2, -1}, false, false, 0, "FATAL ERROR in Room Creation Code for room r_Start\n\n\nmsg\n"},
        {{5, 100000, 30}, false, false, 2, "ERROR in\naction number 3\nat time step30\nof time line tl_Intro:\n\n\nmsg"},
        {{-1, -1, 0}, true, true, 0, "FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_Glow\n\n\nmsg\n"},
        {{-1, -1, 0}, false, false, 0, "FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_Glow\n\n\nmsg\n"},
        {{3, 7, 10}, false, false, 0, "ERROR in\naction number 1\nof Other Event: User Defined 0\nfor object o_Player:\n\n\nmsg"},
        {{9, 9, 112}, true, false, 4, "FATAL ERROR in\naction number 5\nof Key Press Event for F1 Key\nfor object <undefined>:\n\n\nmsg"},
    };
    for (const Case& c : cases) {
        // Needed on each pass: a fatal case leaves an abort in progress, and the next report would
        // be dropped, leaving the earlier text to be compared.
        Error_ResetState();
        PendingRoom = kPendingRoomNone;
        EventContext = c.context;
        m_services.fragment = c.fragment;
        m_services.actionIndex = c.actionIndex;
        Error_Report("msg", c.fatal);
        EXPECT_EQ(LastReport(), kHashes + "\n" + c.header + "\n" + kHashes + "\n" + kDashes + "\n") << c.header;
        // The run is headless, so no dialog can turn a non-fatal error into an abort and the
        // pending room stays as it was.
        EXPECT_EQ(PendingRoom, c.fatal ? kPendingRoomCloseRunner : kPendingRoomNone) << c.header;
    }
}

TEST_F(ErrorReportTest, RunningCodeWithoutDebugInformationIsNamedAlone) {
    m_services.running = true;
    m_services.actionIndex = 6;
    // The name ends in 9 but the expected number is 7, from actionIndex 6 plus one. The "at" line
    // carries neither a line number nor source text.
    m_services.code = {"tsl_Object_o_Player_Create_9", false, 0, nullptr};
    Error_Report("msg", false);
    // Without debug information the action number is not taken from the name.
    EXPECT_EQ(LastReport(), kHashes + "\nERROR in\naction number 7\nof Create Event\nfor object o_Player:\n\n\nmsg\n" +
                                "at tsl_Object_o_Player_Create_9\n" + kHashes + "\n" + kDashes + "\n");
}

TEST_F(ErrorReportTest, HiddenErrorsLogAndLetTheGameGoOn) {
    g_Headless = false;
    g_ErrorsShown = false;  // -noerrors
    // A result of 0 means the game goes on and 1 means the run is being aborted. The error is
    // still recorded in error_last and error_occurred.
    EXPECT_EQ(Error_ShowMessage("plain", false), 0);
    EXPECT_EQ(m_dialog.runs, 0);
    ASSERT_EQ(m_console.lines.size(), 1u);
    EXPECT_EQ(m_console.lines[0], "ERROR!!! :: plain\n");
    EXPECT_EQ(LastReport(), "plain");
    EXPECT_EQ(error_occurred, 1);
    EXPECT_EQ(PendingRoom, kPendingRoomNone);
    // This matters for the second half: had the first error started an abort, the fatal one would
    // be dropped and return 0.
    EXPECT_FALSE(g_ErrorAbortInProgress);

    // A fatal one ends the run, still without a dialog.
    EXPECT_EQ(Error_ShowMessage("fatal", true), 1);
    EXPECT_EQ(m_dialog.runs, 0);
    EXPECT_EQ(PendingRoom, kPendingRoomCloseRunner);
}

TEST_F(ErrorReportTest, ErrorsWhileAnAbortIsInProgressAreDroppedSilently) {
    EXPECT_EQ(Error_Report("first", true), 1);
    const std::string first = LastReport();
    // A marker value unlike either constant, so the later check shows that dropped errors do not
    // write the pending room at all.
    PendingRoom = 4;
    EXPECT_EQ(Error_Report("second", false), 0);
    EXPECT_EQ(Error_ShowMessage("third", true), 0);
    EXPECT_EQ(m_console.lines.size(), 1u);
    EXPECT_EQ(LastReport(), first);
    EXPECT_EQ(PendingRoom, 4);
    EXPECT_EQ(m_services.quits, 1);
}

TEST_F(ErrorReportTest, TheDialogDecidesForNonFatalErrorsOnly) {
    g_Headless = false;
    m_dialog.answer = kErrorDialogIgnore;
    EXPECT_EQ(Error_ShowMessage("one", false), 0);
    EXPECT_EQ(m_dialog.runs, 1);
    EXPECT_TRUE(m_dialog.lastIgnoreAllowed);
    EXPECT_EQ(PendingRoom, kPendingRoomNone);

    // No reset is needed before this error, because an ignored one leaves no abort in progress.
    m_dialog.answer = kErrorDialogAbort;
    EXPECT_EQ(Error_ShowMessage("two", false), 1);
    EXPECT_EQ(PendingRoom, kPendingRoomCloseRunner);

    // A fatal error offers no Ignore and aborts whatever the answer.
    Error_ResetState();
    // Cleared so that the last check proves the third error set it, not the second.
    PendingRoom = kPendingRoomNone;
    m_dialog.answer = kErrorDialogIgnore;
    EXPECT_EQ(Error_ShowMessage("three", true), 1);
    EXPECT_FALSE(m_dialog.lastIgnoreAllowed);
    // The dialog text starts with a line break and a rule of 43 underscores, whereas error_last
    // keeps the plain message.
    EXPECT_EQ(m_dialog.lastText, "\r\n" + std::string(43, '_') + "\r\nthree");
    EXPECT_EQ(PendingRoom, kPendingRoomCloseRunner);
}

TEST_F(ErrorReportTest, AbortOnAllErrorsMakesEveryErrorFatal) {
    // The fixture's headless setting still applies, so the abort comes from this flag and not from
    // a dialog answer.
    g_AbortOnAllErrors = true;
    EXPECT_EQ(Error_ShowMessage("minor", false), 1);
    EXPECT_EQ(PendingRoom, kPendingRoomCloseRunner);
}

TEST_F(ErrorReportTest, AttachedDebuggerTakesTheErrorAndTheGameGoesOn) {
    g_Headless = false;
    m_services.debugger = true;
    // Set together with the attached debugger to show which wins: the debugger gets the text, and
    // neither the break nor the dialog happens.
    g_BreakOnError = true;
    EXPECT_EQ(Error_ShowMessage("watch\tthis", false), 0);
    EXPECT_EQ(m_dialog.runs, 0);
    ASSERT_EQ(m_services.debuggerTexts.size(), 1u);
    // The debugger receives the same framed text as the dialog, with the tab removed.
    EXPECT_EQ(m_services.debuggerTexts[0], "\r\n" + std::string(43, '_') + "\r\nwatchthis");
    EXPECT_EQ(m_services.breaks, 0);  // the debugger shows it; no break into it
    EXPECT_EQ(PendingRoom, kPendingRoomNone);
}

TEST_F(ErrorReportTest, BreakOnErrorBreaksBeforeTheDialog) {
    g_Headless = false;
    g_BreakOnError = true;
    // No debugger is attached in the fake, so the error takes the path that both breaks and shows
    // the dialog, once each.
    Error_ShowMessage("x", false);
    EXPECT_EQ(m_services.breaks, 1);
    EXPECT_EQ(m_dialog.runs, 1);
}

TEST_F(ErrorReportTest, DuringDebuggerEvaluationNoConsoleLineIsWritten) {
    g_DebuggerEvaluating = true;
    Error_ShowMessage("quiet", false);
    EXPECT_TRUE(m_console.lines.empty());
    // Only the console line is held back; the report text and the error mark are still stored.
    EXPECT_EQ(LastReport(), "quiet");
    EXPECT_EQ(error_occurred, 1);
}

TEST_F(ErrorReportTest, DialogTextTurnsBreaksIntoCrLfAndDropsTabs) {
    struct Case {
        const char* text;
        const char* body;
    };
    // Two adjacent break characters, in either order or both "\n", become one CR LF. So "a\n\n\nb"
    // gives two: the first pair makes one and the third "\n" its own. Blank lines therefore
    // shrink.
    const Case cases[] = {
        {"a\nb", "a\r\nb"},       {"a\r\nb", "a\r\nb"},   {"a\n\rb", "a\r\nb"},  {"a\n\nb", "a\r\nb"},
        {"a\n\n\nb", "a\r\n\r\nb"}, {"\tx\ty\t", "xy"},   {"", ""},              {"end\n", "end\r\n"},
    };
    for (const Case& c : cases) {
        // The caller owns the returned buffer and frees it with MM_FREE, so it is compared first.
        char* built = ErrorDialog_BuildText(c.text);
        EXPECT_EQ(std::string(built), "\r\n" + std::string(43, '_') + "\r\n" + c.body) << c.text;
        MM_FREE(built);
    }
}

TEST_F(ErrorReportTest, EventNames) {
    struct Case {
        int32_t type;
        int32_t subtype;
        const char* name;
    };
    // Type 7 covers two name tables: subtype 62 is looked up as async, while 25 is an other event,
    // 25 - 10 = "User Defined 15". Type 4 takes its subtype as an object index, so that case needs
    // the fake services. Types 11 to 13 have no name although 14 has one.
    const Case cases[] = {
        {0, 0, "Create Event"},
        {1, 0, "Destroy Event"},
        {2, 11, "Alarm Event for alarm 11"},
        {3, 2, " Step Event2"},
        {4, 3, " Step Evento_Player"},
        {5, 65, "Keyboard Event for A-key Key"},
        {6, 60, "Mouse Event for Mouse Wheel Up"},
        {7, 62, "Async Event: HTTP"},
        {7, 25, "Other Event: User Defined 15"},
        {8, 64, "Draw Event"},
        {9, 112, "Key Press Event for F1 Key"},
        {10, 96, "Key Release Event for Keypad-0 Key"},
        {11, 0, "<Unknown Event>"},
        {12, 0, "<Unknown Event>"},
        {13, 0, "<Unknown Event>"},
        {14, 0, "PreCreate Event"},
        {15, 0, "<Unknown Event>"},
        {-3, 0, "<Unknown Event>"},
    };
    for (const Case& c : cases) EXPECT_STREQ(Event_GetName(c.type, c.subtype), c.name) << c.type << "/" << c.subtype;
}

TEST_F(ErrorReportTest, KeyMouseOtherAndAsyncNames) {
    // The entries sit at the edges of the ranges and in the gaps. Keypad digits are 96 plus the
    // digit, so 105 is 9; function keys start at 112, so F12 is 123 and 124 is already unknown.
    const std::pair<int32_t, const char*> keys[] = {
        {0, "<no key>"}, {1, "<any key>"}, {13, "<Enter>"},    {46, "<Delete>"}, {48, "0-key"},   {57, "9-key"},
        {90, "Z-key"},   {105, "Keypad-9"}, {106, "Keypad *"}, {111, "Keypad /"}, {123, "F12"},    {124, "<unknown>"},
        {108, "<unknown>"}, {-1, "<unknown>"},
    };
    for (const auto& k : keys) EXPECT_STREQ(Key_GetName(k.first), k.second) << k.first;

    // The second joystick's codes are the first's plus 15: left moves from 16 to 31 and button 1
    // from 21 to 36. The gap at 20, between directions and buttons, must stay unknown.
    const std::pair<int32_t, const char*> mouse[] = {
        {0, "Left Button"},        {11, "Mouse Leave"},        {12, "<unknown>"},           {16, "Joystick 1 Left"},
        {19, "Joystick 1 Down"},   {20, "<unknown>"},          {21, "Joystick 1 Button 1"}, {28, "Joystick 1 Button 8"},
        {31, "Joystick 2 Left"},   {34, "Joystick 2 Down"},    {36, "Joystick 2 Button 1"}, {43, "Joystick 2 Button 8"},
        {50, "Glob Left Button"},  {58, "Glob Middle Released"}, {59, "<unknown>"},         {61, "Mouse Wheel Down"},
    };
    for (const auto& m : mouse) EXPECT_STREQ(MouseEvent_GetName(m.first), m.second) << m.first;

    // Numbered names are the code minus the start of their block: 47 - 40 gives "Outside View 7"
    // and 57 - 50 "Boundary View 7". The user events end at 25, so 26 is unknown.
    const std::pair<int32_t, const char*> other[] = {
        {0, "Outside Room"},      {9, "No More Health"},   {10, "User Defined 0"}, {26, "<unknown>"},
        {30, "Close Button"},     {40, "Outside View 0"},  {47, "Outside View 7"}, {50, "Boundary View 0"},
        {57, "Boundary View 7"},  {58, "Animation Update"}, {59, "<unknown>"},
    };
    for (const auto& o : other) EXPECT_STREQ(OtherEvent_GetName(o.first), o.second) << o.first;

    // Checks both ends of the range, 60 and 75, plus the gap at 64 and the first code past the
    // end.
    const std::pair<int32_t, const char*> async[] = {
        {60, "Image Loaded"}, {63, "Dialog"}, {64, "<unknown>"}, {66, "IAP"}, {72, "Save-Load"}, {75, "System Event"},
        {76, "<unknown>"},
    };
    for (const auto& a : async) EXPECT_STREQ(AsyncEvent_GetName(a.first), a.second) << a.first;
}

TEST_F(ErrorReportTest, RuntimeErrorReportsInFullThenEndsThroughTheFatalHandler) {
    EventContext = {3, 0, 0};
    Error_Runtime("value %d of %s", 3, "four");
    ASSERT_EQ(g_fatal.size(), 1u);
    // The handler gets the bare formatted message; the header with event and object goes into the
    // report alone.
    EXPECT_EQ(g_fatal[0], "value 3 of four");
    // rfind with position 0 tests for a prefix, so the hashes and dashes that follow the message
    // are left out of the comparison.
    EXPECT_EQ(LastReport().rfind(kHashes + "\nFATAL ERROR in\naction number 1\nof Create Event\nfor object o_Player:\n\n\n"
                                             "value 3 of four\n",
                                 0),
              0u);
    EXPECT_EQ(PendingRoom, kPendingRoomCloseRunner);

    // An error longer than 1023 characters is cut, never written past its buffer.
    const std::string longText(5000, 'e');
    // State is not reset after the first error, yet the handler is reached again, so ending the
    // process does not depend on this being the first error.
    Error_Runtime("%s", longText.c_str());
    ASSERT_EQ(g_fatal.size(), 2u);
    EXPECT_EQ(g_fatal[1], std::string(1023, 'e'));
}

TEST_F(ErrorReportTest, RuntimeErrorDuringDebuggerEvaluationOnlyRaisesTheFlag) {
    g_DebuggerEvaluating = true;
    Error_Runtime("ignored %d", 1);
    EXPECT_TRUE(g_ErrorRaised);
    EXPECT_TRUE(g_fatal.empty());
    EXPECT_TRUE(m_console.lines.empty());
    // Unlike Error_ShowMessage, which still records the error during evaluation, Error_Runtime
    // leaves error_occurred alone and signals through g_ErrorRaised.
    EXPECT_EQ(error_occurred, 0);
}

TEST_F(ErrorReportTest, RuntimeErrorInALaunchedGameEndsTheGameNotTheProcess) {
    g_LaunchedGame = true;
    Error_Runtime("launched");
    // The services are asked to end the game in place of the fatal handler, and the report is
    // still logged once.
    EXPECT_EQ(m_services.gameEnds, 1);
    EXPECT_TRUE(g_fatal.empty());
    EXPECT_EQ(m_console.lines.size(), 1u);
}

}  // namespace error_report
