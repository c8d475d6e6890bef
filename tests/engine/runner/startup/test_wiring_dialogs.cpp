// The dialogs through the real start-up: the platform's forms answer a run
// with a window, the asynchronous answers arriving as dialog events in call
// order and the file dialogs answering with the chosen path; a headless run
// of the same game shows nothing and gets every answer as cancelled.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/function/DsMap.h"
#include "engine/runner/GraphicsDevice.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/system/AsyncEvents.h"
#include "engine/system/Dialogs.h"

namespace wiring_dialogs {

// The Other event number OnDialog is registered under in SetUp; the asynchronous answers arrive
// through it.
constexpr int32_t kOtherDialog = 63;

// Each enumerator is the index of its entry in g_refs, so the two lists must keep the same order;
// kRefCount sizes the array.
enum Ref { kMessageAsync, kLoginAsync, kQuestion, kOpenFile, kSaveFile, kRefCount };
// The index starts at -7 so that a name the run leaves unbound is caught by the check for an index
// of at least 0.
BuiltinRefEntry g_refs[kRefCount] = {{"show_message_async", -7},
                                     {"get_login_async", -7},
                                     {"show_question", -7},
                                     {"get_open_filename", -7},
                                     {"get_save_filename_ext", -7}};

struct Answer {
    double id, status;
    std::string username;
};
// The starting values match no expected result: a call that never ran leaves -9 or "<unset>",
// which cannot pass for a cancelled 0 or "".
struct Seen {
    int frames = 0;
    double messageId = -9, loginId = -9, question = -9;
    std::string opened = "<unset>", saved = "<unset>";
    std::vector<Answer> answers;
};
Seen g_seen;

// Stands in for the platform's forms: it logs each request in shown, in the order the forms come
// up, and answers without waiting.
class Forms final : public IDialogForms {
public:
    DialogAnswer Question(const char*, const char* text) override {
        shown.push_back(std::string("question ") + text);
        return DialogAnswer::kOk;
    }
    DialogAnswer Input(const char*, const char*, const char*, size_t, std::string*) override {
        return DialogAnswer::kCancel;
    }
    // A player quick enough to answer as the form comes up.
    bool ShowModeless(const ModelessDialog& d, DialogAnswered answered) override {
        // Both branches call answered before ShowModeless returns, so the caller has to cope with
        // an answer that arrives while the form is still being shown.
        if (d.kind == DialogKind::kLogin) {
            shown.push_back(std::string("login ") + d.first);
            answered(DialogAnswer::kOk, "ann", "Zq7-secret");
        } else {
            shown.push_back(std::string("message ") + d.text);
            answered(DialogAnswer::kOk, "", "");
        }
        return true;
    }
    void CloseModeless() override {}
    DialogAnswer File(const FileDialogRequest& request, std::string* path) override {
        shown.push_back(std::string(request.save ? "save " : "open ") + request.filter + " " + request.defaultName +
                        " " + (request.folder ? request.folder : "<none>"));
        *path = request.save ? "/tmp/slots/slot" : "/tmp/levels/level.dat";
        return DialogAnswer::kOk;
    }
    std::vector<std::string> shown;
};

void Step(CInstance* self, CInstance*) {
    // All five dialogs are asked for in the first frame only; later Steps just count frames while
    // the answers are awaited.
    if (++g_seen.frames == 1) {
        g_seen.messageId = rungame::CallBoundReal(g_refs[kMessageAsync], self, {"saved"});
        g_seen.loginId = rungame::CallBoundReal(g_refs[kLoginAsync], self, {"guest", ""});
        g_seen.question = rungame::CallBoundReal(g_refs[kQuestion], self, {"quit?"});
        g_seen.opened = rungame::CallBoundText(g_refs[kOpenFile], self, {"Levels|*.dat", "level.dat"});
        g_seen.saved =
            rungame::CallBoundText(g_refs[kSaveFile], self, {"Saves|*.sav", "slot", "/tmp/slots", "Save the game"});
    }
    if (g_seen.frames == 10) rungame::EndGame(9);  // an answer never came
}

void OnDialog(CInstance*, CInstance*) {
    const CDS_HashMap* map = DsMap_Get(Async_LoadMap());
    if (!map) return;
    const DsMapEntry* user = rungame::MapEntry(map, "username");
    const char* text = user ? user->value.GetStringText() : nullptr;
    g_seen.answers.push_back({rungame::MapReal(map, "id"), rungame::MapReal(map, "status"), text ? text : "<none>"});
    // Only the message and the login answer through this event, so the second answer completes the
    // run with exit code 0.
    if (g_seen.answers.size() == 2) rungame::EndGame(0);
}

class DialogWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
        RunnerDisplayPlatform platform;
        // The window and forms are fixture members, so they outlive the run that uses them, while
        // platform itself is local to SetUp.
        platform.window = &window_;
        platform.dialogForms = &forms_;
        Runner_SetDisplayPlatform(&platform);
        AddObject("o_dialogs", {{kEventStep, 0, Step}, {kEventOther, kOtherDialog, OnDialog}});
        Place(AddRoom("r_dialogs"), "o_dialogs", 0, 0);
        desc.header.lastInstanceId += 1;
    }
    void TearDown() override {
        // GoogleTest destroys the fixture after each test, and window_ and forms_ with it, so
        // these process-wide settings are cleared first.
        Runner_SetDisplayPlatform(nullptr);
        Dialog_SetForms(nullptr);
        Dialog_SetFileDialogHook(nullptr);
        RunnerGameTest::TearDown();
    }
    IRunnerWindow window_;
    Forms forms_;
};

TEST_F(DialogWiring, ARunWithAWindowAsksThePlatformsForms) {
    ASSERT_EQ(Run({}, false), 0) << output;
    for (const BuiltinRefEntry& r : g_refs) EXPECT_GE(r.index, 0) << r.name;
    // The login is requested second but shown last: it comes up only after the three blocking
    // dialogs of the same Step, although the message was answered at once.
    EXPECT_EQ(forms_.shown,
              (std::vector<std::string>{"message saved", "question quit?", "open Levels|*.dat level.dat <none>",
                                        "save Saves|*.sav slot /tmp/slots", "login guest"}));
    EXPECT_EQ(g_seen.question, 1);
    EXPECT_EQ(g_seen.opened, "/tmp/levels/level.dat");
    EXPECT_EQ(g_seen.saved, "/tmp/slots/slot.sav");  // a bare name takes the filter's extension
    ASSERT_EQ(g_seen.answers.size(), 2u);
    EXPECT_EQ(g_seen.answers[0].id, g_seen.messageId);
    EXPECT_EQ(g_seen.answers[0].status, 1);
    EXPECT_EQ(g_seen.answers[1].id, g_seen.loginId);
    EXPECT_EQ(g_seen.answers[1].status, 4);  // "ann" and one
    EXPECT_EQ(g_seen.answers[1].username, "ann");
    // The password typed into the login form must appear in neither the run's output nor the debug
    // log.
    EXPECT_EQ(output.find("Zq7-secret"), std::string::npos) << output;
    EXPECT_EQ(debugLog.find("Zq7-secret"), std::string::npos) << debugLog;
}

TEST_F(DialogWiring, AHeadlessRunShowsNothingAndGetsCancelledAnswers) {
    ASSERT_EQ(Run(), 0) << output;
    // SetUp installs the forms for this test too, so an empty list shows that the headless run
    // itself passes them by.
    EXPECT_TRUE(forms_.shown.empty());
    EXPECT_EQ(g_seen.question, 0);
    EXPECT_EQ(g_seen.opened, "");
    EXPECT_EQ(g_seen.saved, "");
    // Cancelled requests still deliver one event each, in call order, so a game waiting for an
    // answer is not left hanging.
    ASSERT_EQ(g_seen.answers.size(), 2u);
    EXPECT_EQ(g_seen.answers[0].id, g_seen.messageId);
    EXPECT_EQ(g_seen.answers[1].id, g_seen.loginId);
    for (const Answer& a : g_seen.answers) EXPECT_EQ(a.status, 0);
    EXPECT_EQ(g_seen.answers[1].username, "");
}

}  // namespace wiring_dialogs
