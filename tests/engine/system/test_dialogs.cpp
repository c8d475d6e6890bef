// The message, question and input dialogs answered through the forms hook:
// the modal built-ins' results, the asynchronous queue shown one at a time in
// call order, each left up (modeless) until answered, with its event 63
// maps, the login join and its limits, the "#" rule of old games, forms that
// cannot be shown answering as cancelled, a dialog up taken down with its
// request or its forms, and the file dialog hook that asks the forms.
#include "engine/system/Dialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <iterator>
#include <string>
#include <vector>

#include "engine/input/InteractionBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/function/DsMap.h"
#include "engine/input/InputState.h"
#include "engine/io/TextAndNumberHelpers.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/system/AsyncEvents.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/code/CommaLocale.h"
#include "tests/engine/function/DsMapTestValues.h"
#include "tests/engine/system/AsyncTestSupport.h"

namespace dialogs {

using builtincall::Arg;

// One form shown: its kind and texts, and what the test answers.
struct Shown {
    // The fields are shared by all kinds of form: a file dialog keeps its filter in text and its
    // default name in defaultText, and a login keeps its two defaults there.
    std::string kind, caption, text, defaultText;
    size_t limit = 0;
};
struct Reply {
    // Not explicit on purpose of the lists in the tests: `{}` stands for a plain OK with empty
    // texts, and `{DialogAnswer::kCancel}` for a cancel.
    Reply(DialogAnswer a = DialogAnswer::kOk, std::string t = "", std::string p = "")  // NOLINT
        : answer(a), text(std::move(t)), password(std::move(p)) {}
    DialogAnswer answer;
    std::string text, password;
};

// Plays the player. Modal calls take their answer from the front of `replies` at once; a modeless
// dialog parks its callback in `pending` until a test calls Answer. Every form asked for is
// recorded in `shown`, in order.
class FakeForms final : public IDialogForms {
public:
    DialogAnswer Question(const char* caption, const char* text) override {
        shown.push_back({"question", caption, text, "", 0});
        return Next().answer;
    }
    DialogAnswer Input(const char* caption, const char* prompt, const char* defaultText, size_t limit,
                       std::string* text) override {
        shown.push_back({"input", caption, prompt, defaultText, limit});
        // The reply's text is passed on even with a cancel, which lets a test show that the caller
        // drops it: a cancelled get_string with "x" typed still gives "".
        const Reply r = Next();
        *text = r.text;
        return r.answer;
    }
    // Left up until the test answers it (Answer), as a player would later.
    bool ShowModeless(const ModelessDialog& d, DialogAnswered answered) override {
        // Indexed by the number of the DialogKind, so the names have to stay in the order of that
        // enum.
        static const char* const kKinds[] = {"async input", "async question", "async message", "async login"};
        const bool login = d.kind == DialogKind::kLogin;
        // A login has no prompt here; its two defaults take the places of text and defaultText.
        // For the other kinds `first` is the default answer.
        shown.push_back({kKinds[int(d.kind)], d.caption, login ? d.first : d.text, login ? d.second : d.first, d.limit});
        EXPECT_FALSE(pending) << "two dialogs up at once";
        // The refusal comes after the recording, so refused attempts count in `shown`. The
        // callback is dropped without being run.
        if (refuse) return false;
        pending = std::move(answered);
        return true;
    }
    // Drops the callback without calling it. An answer for a dialog taken down this way therefore
    // has to come from the queue and not from the forms.
    void CloseModeless() override {
        ++closed;
        pending = nullptr;
    }
    // The player answers the dialog up with the next reply; false when none is up.
    bool Answer() {
        if (!pending) return false;
        const Reply r = Next();
        // The callback is moved out and `pending` emptied before it runs, so that a ShowModeless
        // reached from inside it would find no dialog up, and its own callback would not be wiped
        // afterwards.
        DialogAnswered answered = std::move(pending);
        pending = nullptr;
        answered(r.answer, r.text, r.password);
        return true;
    }
    DialogAnswer File(const FileDialogRequest& request, std::string* path) override {
        // Only the title may be null, and it is then recorded as ""; the filter and the default
        // name are turned into strings unchecked and must not be null.
        shown.push_back({request.save ? "save" : "open", request.title ? request.title : "", request.filter,
                         request.defaultName, 0});
        const Reply r = Next();
        *path = r.text;
        return r.answer;
    }
    Reply Next() {
        // A form that no test planned for answers as not shown, so a missing reply gives a
        // cancelled dialog and not a crash on an empty queue.
        if (replies.empty()) return {DialogAnswer::kNotShown, "", ""};
        Reply r = replies.front();
        replies.pop_front();
        return r;
    }
    std::vector<Shown> shown;
    std::deque<Reply> replies;
    DialogAnswered pending;
    bool refuse = false;
    int closed = 0;
};

// What an event 63 found in async_load.
struct Event {
    // The defaults differ from real answers: a cancel gives status 0 and result "", while -1 and
    // "<absent>" say that the map had no such key.
    double id = -1, status = -1, value = -1;
    std::string result = "<absent>", username = "<absent>", password = "<absent>";
    // How many forms had been asked for when the event ran, which shows whether the next dialog
    // waited for it.
    size_t formsShownBefore = 0;
};
std::vector<Event> g_events;
FakeForms* g_forms = nullptr;

// A missing real reads as -1, so the cases can say where a key is absent.
double RealAt(int32_t map, const char* key) {
    // A missing key comes back as NaN, which equals nothing, itself included, so it could not be
    // used as an expected value.
    const double v = dsmapvalues::MapReal(map, key);
    return std::isnan(v) ? -1 : v;
}

void OnDialog(CInstance*, CInstance*) {
    // The values are copied out of the map while the event runs, so the tests can check them later
    // without needing the map to outlive the event.
    const int32_t map = Async_LoadMap();
    ASSERT_NE(DsMap_Get(map), nullptr);
    Event e;
    e.id = RealAt(map, "id");
    e.status = RealAt(map, "status");
    e.value = RealAt(map, "value");
    e.result = dsmapvalues::MapText(map, "result");
    e.username = dsmapvalues::MapText(map, "username");
    e.password = dsmapvalues::MapText(map, "password");
    // Counts the forms of the fixture, to which g_forms points, even while a test has other forms
    // installed.
    e.formsShownBefore = g_forms->shown.size();
    g_events.push_back(e);
}
const ScriptTableEntry kRows[] = {{"dialog", nullptr, OnDialog}};

// Takes the boxes of show_message, which go to the window and not to the forms. It keeps the text,
// drops the caption and reports each box as shown.
class MessageWindow final : public IRunnerWindow {
public:
    bool ShowBox(const char* text, const char*) override {
        boxes.push_back(text);
        return true;
    }
    std::vector<std::string> boxes;
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        listener_.Begin(kRows, 1, {kAsyncEventDialog});
        // The built-ins are registered in an emptied table, and Dialog_ReplaceBuiltins comes after
        // Function_Interaction_Init so that it finds them in place.
        Function_FreeTable();
        Function_Interaction_Init();
        Dialog_ReplaceBuiltins();
        Dialog_SetCaption("Bird game");
        IO_Init();
        g_events.clear();
        g_forms = &forms;
        oldForms_ = Dialog_SetForms(&forms);
        oldConsole_ = Console_SetDebug(&console);
        oldWindow_ = RunnerHost_SetWindow(&window);
        // With the switch on, a "#" in a text stays as it is. The test for old games turns it off
        // for a while.
        Support_SetMajorVersionSwitch(true);
    }
    void TearDown() override {
        Support_SetMajorVersionSwitch(false);
        RunnerHost_SetWindow(oldWindow_);
        Console_SetDebug(oldConsole_);
        // The old forms come back while the fake ones still exist, since a dialog left up is taken
        // down on the forms that show it. Freeing the requests afterwards must leave the queue
        // empty, which the next check confirms.
        Dialog_SetForms(oldForms_);
        Async_FreeRequests();
        EXPECT_EQ(DialogQueue_Count(), 0);
        Function_FreeTable();
        listener_.End();
    }
    double Real(const char* name, const std::vector<Arg>& args) { return builtincall::Real(name, args); }
    // Frames' walks of the request list, nobody answering.
    void Walk(int walks = 8) {
        // A walk delivers the event of an answered request and brings up the next dialog; with no
        // answer it changes nothing.
        for (int i = 0; i < walks; ++i) Async_ProcessRequests();
    }
    // The player answers each dialog as it comes up, a walk after each answer.
    void Deliver() {
        // Each round answers one dialog, and its walk delivers the event and shows the next, so
        // three queued dialogs need three rounds. Answer does nothing when no dialog is up, which
        // makes the spare rounds harmless.
        for (int i = 0; i < 8; ++i) {
            forms.Answer();
            Async_ProcessRequests();
        }
    }

    FakeForms forms;
    consoletest::CaptureConsole console;
    MessageWindow window;
    asynctest::AsyncListener listener_;
    IDialogForms* oldForms_ = nullptr;
    tagIConsole* oldConsole_ = nullptr;
    IRunnerWindow* oldWindow_ = nullptr;
};

TEST_F(DialogTest, ThreeAsyncMessagesShowOneAtATimeOldestFirst) {
    forms.replies = {{}, {}, {}};
    const double a = Real("show_message_async", {"one"});
    const double b = Real("show_message_async", {"two"});
    const double c = Real("show_message_async", {"three"});
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    ASSERT_EQ(forms.shown.size(), 1u);  // the others wait for the first to be delivered
    // The dialog already up counts as queued until its event has been delivered.
    EXPECT_EQ(DialogQueue_Count(), 3);
    Deliver();
    ASSERT_EQ(forms.shown.size(), 3u);
    EXPECT_EQ(forms.shown[0].kind, "async message");
    EXPECT_EQ(forms.shown[0].text, "one");
    EXPECT_EQ(forms.shown[1].text, "two");
    EXPECT_EQ(forms.shown[2].text, "three");
    EXPECT_EQ(forms.shown[0].caption, "Bird game");
    ASSERT_EQ(g_events.size(), 3u);
    const double ids[] = {a, b, c};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(g_events[i].id, ids[i]) << i;
        EXPECT_EQ(g_events[i].status, 1) << i;
        EXPECT_EQ(g_events[i].result, "<absent>") << i;  // a message's map holds id and status only
        // The first event must see one form, the second two and the third three; a form shown
        // ahead of its turn would make the count larger.
        EXPECT_EQ(g_events[i].formsShownBefore, i + 1) << "the next form waits for this event";
    }
    EXPECT_EQ(DialogQueue_Count(), 0);
}

TEST_F(DialogTest, AnAsyncDialogStaysUpWhileTheGameGoesOnUntilItIsAnswered) {
    const double q = Real("show_question_async", {"again?"});
    const double s = Real("get_string_async", {"name?", "Ann"});
    // The first dialog comes up within the call that asks for it, before any walk; the second only
    // joins the queue.
    ASSERT_EQ(forms.shown.size(), 1u);
    EXPECT_TRUE(DialogQueue_Showing());
    // Frames go by: the question stays up, unanswered, and nothing arrives.
    Walk(30);
    EXPECT_TRUE(g_events.empty());
    EXPECT_TRUE(DialogQueue_Showing());
    EXPECT_EQ(forms.shown.size(), 1u);
    // A modal form meanwhile is answered as ever; the question stays up.
    forms.replies = {{DialogAnswer::kOk}};
    // This takes the reply just queued, directly and without a walk, and leaves the parked
    // callback of the modeless question alone.
    EXPECT_EQ(Real("show_question", {"sure?"}), 1);
    EXPECT_TRUE(DialogQueue_Showing());
    forms.replies = {{DialogAnswer::kCancel}};
    ASSERT_TRUE(forms.Answer());
    // Answering takes the question down at once, but its event waits for the next walk.
    EXPECT_FALSE(DialogQueue_Showing());
    Walk(1);
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].id, q);
    EXPECT_EQ(g_events[0].status, 0);
    // A cancelled question still has both keys in its map, with an empty result and the value 0,
    // unlike a message, whose map lacks them.
    EXPECT_EQ(g_events[0].result, "");
    EXPECT_EQ(g_events[0].value, 0);
    // The next one came up in the same walk, and waits in its turn.
    ASSERT_EQ(forms.shown.size(), 3u);
    // Index 2, because the asynchronous question and the modal one were recorded before it.
    EXPECT_EQ(forms.shown[2].kind, "async input");
    EXPECT_EQ(forms.shown[2].defaultText, "Ann");
    Walk(5);
    EXPECT_EQ(g_events.size(), 1u);
    forms.replies = {{DialogAnswer::kOk, "Bob"}};
    ASSERT_TRUE(forms.Answer());
    Walk(1);
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[1].id, s);
    EXPECT_EQ(g_events[1].result, "Bob");
    EXPECT_FALSE(forms.Answer()) << "a dialog up with none queued";
}

TEST_F(DialogTest, ADialogUpGoesWithItsRequestOrItsForms) {
    // Its request freed (the game's end): the form is taken down, unanswered.
    Real("show_message_async", {"bye"});
    ASSERT_TRUE(forms.pending);
    Async_FreeRequests();
    // One call to CloseModeless, which drops the callback, so the walks below have nothing to
    // deliver.
    EXPECT_EQ(forms.closed, 1);
    EXPECT_FALSE(DialogQueue_Showing());
    EXPECT_EQ(DialogQueue_Count(), 0);
    Walk(2);
    EXPECT_TRUE(g_events.empty());

    // Its forms replaced: taken down and answered as cancelled; the next
    // dialog shows on the new forms.
    const double a = Real("get_integer_async", {"how many?", 3});
    const double b = Real("show_message_async", {"next"});
    // Declared inside the test, so it is gone when the test ends; the fixture's forms have to be
    // installed again before that.
    FakeForms other;
    other.replies = {{}};
    Dialog_SetForms(&other);
    EXPECT_EQ(forms.closed, 2);
    EXPECT_FALSE(forms.pending);
    // A single walk does both: it delivers the cancel of the first dialog and then shows the
    // second one on the new forms.
    Walk(1);
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].id, a);
    EXPECT_EQ(g_events[0].status, 0);
    ASSERT_EQ(other.shown.size(), 1u);
    // The new forms record only this dialog; the one that was up is not shown to the player a
    // second time.
    EXPECT_EQ(other.shown[0].text, "next");
    ASSERT_TRUE(other.Answer());
    Walk(1);
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[1].id, b);
    EXPECT_EQ(g_events[1].status, 1);
    Dialog_SetForms(&forms);
}

TEST_F(DialogTest, FormsThatRefuseAnswerAsCancelledAndTheNextStillComes) {
    forms.refuse = true;
    const double a = Real("show_question_async", {"q?"});
    const double b = Real("show_message_async", {"m"});
    // Nobody calls Answer here. The refusal itself answers the request, so the walks alone bring
    // both events.
    Walk(4);
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[0].id, a);
    EXPECT_EQ(g_events[1].id, b);
    for (const Event& e : g_events) EXPECT_EQ(e.status, 0);
    // Two attempts for two dialogs: a refused one is not tried again on the later walks.
    EXPECT_EQ(forms.shown.size(), 2u);
}

TEST_F(DialogTest, AsyncAnswersGiveTheirMaps) {
    struct Case {
        const char* what;
        const char* builtin;
        std::vector<Arg> args;
        Reply reply;
        double status, value;
        std::string result, username, password;
    };
    // A login's status is the byte length of the user name plus one: "ab" gives 3 and "ann" gives
    // 4, whatever the password. An empty name or a cancel gives 0. An integer's map keeps the
    // whole typed text beside the number read from its start, so "12abc" gives 12.
    const Case cases[] = {
        {"question yes", "show_question_async", {"sure?"}, {}, 1, 1, "1", "<absent>", "<absent>"},
        {"question no", "show_question_async", {"sure?"}, {DialogAnswer::kCancel}, 0, 0, "", "<absent>", "<absent>"},
        {"integer with trailing text", "get_integer_async", {"how many?", 3}, {DialogAnswer::kOk, "12abc"}, 1, 12,
         "12abc", "<absent>", "<absent>"},
        {"string cancelled", "get_string_async", {"name?", "Ann"}, {DialogAnswer::kCancel, "typed"}, 0, 0, "",
         "<absent>", "<absent>"},
        {"login", "get_login_async", {"a", "b"}, {DialogAnswer::kOk, "ab", "xy"}, 3, -1, "<absent>", "ab", "xy"},
        {"login with an empty password", "get_login_async", {"", ""}, {DialogAnswer::kOk, "ann", ""}, 4, -1,
         "<absent>", "ann", ""},
        {"login with a # in the password", "get_login_async", {"", ""}, {DialogAnswer::kOk, "ann", "p#q"}, 4, -1,
         "<absent>", "ann", "p#q"},
        {"login with an empty user name", "get_login_async", {"", ""}, {DialogAnswer::kOk, "", "xy"}, 0, -1,
         "<absent>", "", "xy"},
        {"login cancelled", "get_login_async", {"a", "b"}, {DialogAnswer::kCancel, "ab", "xy"}, 0, -1, "<absent>", "",
         ""},
    };
    for (const Case& c : cases) {
        // The events and replies are set anew for each case, but `forms.shown` keeps growing,
        // which the indexes after the loop rely on.
        g_events.clear();
        forms.replies = {c.reply};
        const double id = Real(c.builtin, c.args);
        Deliver();
        ASSERT_EQ(g_events.size(), 1u) << c.what;
        const Event& e = g_events[0];
        EXPECT_EQ(e.id, id) << c.what;
        EXPECT_EQ(e.status, c.status) << c.what;
        EXPECT_EQ(e.value, c.value) << c.what;
        EXPECT_EQ(e.result, c.result) << c.what;
        EXPECT_EQ(e.username, c.username) << c.what;
        EXPECT_EQ(e.password, c.password) << c.what;
    }
    // One form was recorded per case, so the index here is the number of the case: 2 is the
    // integer and 4 is the first login.
    EXPECT_EQ(forms.shown[2].text, "how many?");
    EXPECT_EQ(forms.shown[2].defaultText, "3");
    EXPECT_EQ(forms.shown[4].text, "a");  // the login form gets both defaults
    EXPECT_EQ(forms.shown[4].defaultText, "b");
    EXPECT_EQ(forms.shown[4].limit, kDialogLoginLimit);
    EXPECT_EQ(console.text.find("xy"), std::string::npos) << "a password reached the console";
}

TEST_F(DialogTest, FormsThatCannotShowAnswerAsCancelledAndLaterOnesStillCome) {
    // With no forms at all, the requests are still queued and answered as cancelled, one after
    // another, so the three events arrive in call order.
    Dialog_SetForms(nullptr);
    const double a = Real("get_login_async", {"ann", "secret"});
    const double b = Real("show_message_async", {"hi"});
    const double c = Real("get_string_async", {"name?", "Ann"});
    Deliver();
    ASSERT_EQ(g_events.size(), 3u);
    EXPECT_EQ(g_events[0].id, a);
    EXPECT_EQ(g_events[1].id, b);
    EXPECT_EQ(g_events[2].id, c);
    for (const Event& e : g_events) EXPECT_EQ(e.status, 0);
    EXPECT_EQ(g_events[0].username, "");
    EXPECT_EQ(g_events[0].password, "");
    EXPECT_EQ(g_events[2].result, "");
    EXPECT_EQ(Real("show_question", {"sure?"}), 0);
    EXPECT_EQ(builtincall::Text("get_string", {"name?", "Ann"}), "");
    // The modal forms differ when cancelled: get_integer gives undefined, show_question 0 and
    // get_string an empty text.
    builtincall::ExpectUndefined("get_integer", {"n?", 1});
}

TEST_F(DialogTest, LoginEditsAreCutToTheirLimitAtACharacterBoundary) {
    // The last character takes two bytes, so the name is one byte over the limit. A cut at the
    // limit would leave half of it, so the whole character goes and limit - 1 bytes remain.
    const std::string longUser = std::string(kDialogLoginLimit - 1, 'u') + "\xC3\xA9";
    // The password is plain ASCII, where every byte ends a character, so it is cut to exactly the
    // limit.
    forms.replies = {{DialogAnswer::kOk, longUser, std::string(kDialogLoginLimit + 10, 'p')}};
    Real("get_login_async", {std::string(kDialogLoginLimit + 5, 'd'), ""});
    Deliver();
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(forms.shown[0].text.size(), kDialogLoginLimit);  // the default too
    EXPECT_EQ(g_events[0].username, std::string(kDialogLoginLimit - 1, 'u'));
    EXPECT_EQ(g_events[0].password.size(), kDialogLoginLimit);
    // The length is taken after the cut: (limit - 1) + 1.
    EXPECT_EQ(g_events[0].status, double(kDialogLoginLimit));  // the user name's length plus one
}

// A typed number is read with a point under a thread's comma locale, in the
// modal form and the asynchronous one alike.
TEST_F(DialogTest, TypedNumbersKeepTheirPointUnderACommaLocale) {
    const commalocale::Scope comma;
    if (!comma.Installed()) GTEST_SKIP() << "no comma locale installed";
    // A reader that followed the locale would stop at the point and give 42.
    forms.replies = {{DialogAnswer::kOk, "42.5kg"}};
    EXPECT_EQ(Real("get_integer", {"weight?", 1}), 42.5);
}

TEST_F(DialogTest, ModalFormsReturnTheirAnswersAndClearInput) {
    // One reply for each modal call below, used in this order; the key is pressed just before the
    // fifth.
    forms.replies = {{DialogAnswer::kOk}, {DialogAnswer::kCancel}, {DialogAnswer::kOk, "Bob"},
                     {DialogAnswer::kCancel, "x"}, {DialogAnswer::kOk, "42.5kg"}};
    EXPECT_EQ(Real("show_question", {"sure?"}), 1);
    EXPECT_EQ(Real("show_question", {"sure?"}), 0);
    EXPECT_NE(console.text.find("Finished dialog - IDOK\n"), std::string::npos);
    EXPECT_NE(console.text.find("Finished dialog - IDCANCEL\n"), std::string::npos);
    EXPECT_EQ(builtincall::Text("get_string", {"name?", "Ann"}), "Bob");
    EXPECT_EQ(builtincall::Text("get_string", {"name?", "Ann"}), "");
    // The key goes down before the form is shown. The form has to clear the input, or the next
    // IO_Update would pass the press on to the game.
    Input_OnKeyDown(65, false);
    EXPECT_EQ(Real("get_integer", {"weight?", 1}), 42.5);
    IO_Update();
    EXPECT_FALSE(Keyboard_CheckDirect(65)) << "the key pressed for the form reached the game";
    ASSERT_EQ(forms.shown.size(), 5u);
    EXPECT_EQ(forms.shown[2].caption, "Bird game");
    EXPECT_EQ(forms.shown[2].defaultText, "Ann");
    EXPECT_EQ(forms.shown[4].defaultText, "1");
    EXPECT_EQ(forms.shown[4].limit, kDialogInputLimit);
    // Modal answers go back as return values and raise no event.
    EXPECT_TRUE(g_events.empty());
}

TEST_F(DialogTest, OldGamesTurnHashesIntoLineBreaks) {
    Support_SetMajorVersionSwitch(false);
    // The script text is a#b\#c: the bare "#" becomes a line break, and the escaped one loses its
    // backslash and stays a "#".
    builtincall::Call("show_message", {"a#b\\#c"}).Free();
    forms.replies = {{DialogAnswer::kOk}};
    Real("show_question", {"x#y"});
    Support_SetMajorVersionSwitch(true);
    // With the switch on again the same kind of text passes unchanged.
    builtincall::Call("show_message", {"a#b"}).Free();
    ASSERT_EQ(window.boxes.size(), 2u);
    EXPECT_EQ(window.boxes[0], "a\nb#c");
    EXPECT_EQ(window.boxes[1], "a#b");
    EXPECT_EQ(forms.shown[0].text, "x\ny");
}

TEST_F(DialogTest, TheFileHookAnswersWithTheFormsPathWholeOrNotAtAll) {
    // The request asks for a save dialog; the checks at the end tell which field reaches which
    // part of the form.
    const FileDialogRequest request{true, "Saves|*.sav", "slot", "/tmp", "Keep it", "sav"};
    struct Case {
        const char* what;
        Reply reply;
        int32_t size;
        bool chosen;
        const char* path;
    };
    // The size counts the terminator. "/tmp/slot.sav" has 13 characters, so 14 bytes hold it and
    // 13 do not; the answer is then treated as no choice, since a shortened path would name
    // another file.
    const Case cases[] = {
        {"chosen", {DialogAnswer::kOk, "/tmp/slot.sav"}, 64, true, "/tmp/slot.sav"},
        {"exactly fits", {DialogAnswer::kOk, "/tmp/slot.sav"}, 14, true, "/tmp/slot.sav"},
        {"one byte short: never a cut path", {DialogAnswer::kOk, "/tmp/slot.sav"}, 13, false, "unchanged"},
        {"an empty answer", {DialogAnswer::kOk, ""}, 64, false, "unchanged"},
        {"cancelled", {DialogAnswer::kCancel, "/tmp/x"}, 64, false, "unchanged"},
        {"not shown", {DialogAnswer::kNotShown, "/tmp/x"}, 64, false, "unchanged"},
    };
    Input_OnKeyDown(65, false);
    for (const Case& c : cases) {
        forms.replies = {c.reply};
        // Filled beforehand, so that every refused case also shows that the buffer was not
        // written.
        char path[64] = "unchanged";
        EXPECT_EQ(Dialog_AskFormsForFile(request, path, c.size), c.chosen) << c.what;
        EXPECT_STREQ(path, c.path) << c.what;
    }
    IO_Update();
    EXPECT_FALSE(Keyboard_CheckDirect(65)) << "the key pressed for the form reached the game";
    // Each call asked the forms, the ones that ended in no choice included.
    ASSERT_EQ(forms.shown.size(), std::size(cases));
    EXPECT_EQ(forms.shown[0].kind, "save");
    EXPECT_EQ(forms.shown[0].caption, "Keep it");
    EXPECT_EQ(forms.shown[0].text, "Saves|*.sav");
    EXPECT_EQ(forms.shown[0].defaultText, "slot");
    // Without forms the call returns false by itself and has to leave the buffer alone as well.
    Dialog_SetForms(nullptr);
    char path[64] = "unchanged";
    EXPECT_FALSE(Dialog_AskFormsForFile(request, path, 64));  // no forms: cancelled
    EXPECT_STREQ(path, "unchanged");
}

}  // namespace dialogs
