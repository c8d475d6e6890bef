// What the runs of the game's own forms share: a game of one object on the
// real dialog forms and window with errors shown, each dialog event's map
// read as the player's answer, a form's own grey seen on the screen, and the
// runs started again on private X servers with and without a window manager.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/RunState.h"
#include "engine/function/DsMap.h"
#include "engine/system/Dialogs.h"
#include "engine/system/FileDialogs.h"
#include "host/gl/SDLDialogForms.h"
#include "tests/host/DisplayTestSupport.h"
#include "tests/host/gl_game/GLRunnerGameTest.h"
#include "tests/host/gl_game/XServerWatch.h"

namespace formstest {

constexpr int32_t kOtherDialog = 63;

// A dialog event's map as the run read it: -9 for no number, "<absent>" for
// no such key.
struct DialogAnswerSeen {
    double status = -9, value = -9;
    std::string result = "<absent>", username = "<absent>", password = "<absent>";
};
inline void ReadDialogMap(const CDS_HashMap* map, DialogAnswerSeen* seen) {
    seen->status = rungame::MapReal(map, "status");
    if (rungame::MapEntry(map, "value")) seen->value = rungame::MapReal(map, "value");
    for (auto [key, out] :
         {std::pair{"result", &seen->result}, {"username", &seen->username}, {"password", &seen->password}}) {
        const DsMapEntry* e = rungame::MapEntry(map, key);
        const char* text = e ? e->value.GetStringText() : nullptr;
        if (e) *out = text ? text : "<not text>";
    }
}
// What a map should hold.
struct DialogAnswerWanted {
    double status, value;
    const char *result, *username, *password;
};
inline void ExpectAnswer(const DialogAnswerSeen& seen, const DialogAnswerWanted& want, const std::string& name) {
    EXPECT_EQ(seen.status, want.status) << name;
    EXPECT_EQ(seen.value, want.value) << name;
    EXPECT_EQ(seen.result, want.result) << name;
    EXPECT_EQ(seen.username, want.username) << name;
    EXPECT_EQ(seen.password, want.password) << name;
}

// On top, where a person sees it: the screen shows the form's own grey at
// the corner of its rectangle (x, y, width, height).
inline bool FormGreyAt(const int32_t rect[4]) {
    std::vector<uint8_t> rgb;
    return xwatch::GrabScreen(rect[0] + 4, rect[1] + 4, 1, 1, &rgb) && rgb.size() == 3 && rgb[0] == 0xF0 &&
           rgb[1] == 0xF0 && rgb[2] == 0xF0;
}

// The player's keys into a form's edit line: `erase` Backspaces, then the text.
inline void EraseAndType(int erase, const std::string& text) {
    for (int i = 0; i < erase; ++i) xwatch::TapKey("BackSpace");
    xwatch::TypeText(text);
}

inline void NoGui(CInstance*, CInstance*) {}

// The real start-up on the real forms, errors shown, for a game the test
// then makes with MakeFormsGame.
class FormsGameRun : public gltest::GLRunnerGameTest {
protected:
    void SetUp() override {
        gltest::GLRunnerGameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        oldShown_ = g_ErrorsShown;
        g_ErrorsShown = true;
        InstallPlatform(&forms_);  // with the real dialog forms
    }
    void TearDown() override {
        Dialog_SetForms(nullptr);
        Dialog_SetFileDialogHook(nullptr);
        g_ErrorsShown = oldShown_;
        gltest::GLRunnerGameTest::TearDown();
    }
    // A game of one 320 x 240 room at 60 frames a second, captioned
    // `caption`, whose one object steps with `step` and takes the dialog events.
    ObjectDesc& MakeFormsGame(const char* caption, EventFunction step, EventFunction onDialog) {
        desc.header.displayName = caption;
        desc.header.gameSpeed = 60.0f;
        MakeOneObjectGame(2, 320, 240, gltest::Rgb{0x30, 0x60, 0x30}, step, NoGui);
        ObjectDesc& object = resources.objects.back();
        On(object, kEventOther, kOtherDialog, Event("tsl_Object_o_probe_Other_63", onDialog));
        return object;
    }

    SDLDialogForms forms_{&window_};

private:
    bool oldShown_ = true;
};

// Runs each of this program's (disabled) tests `runs` on a private X server
// of 1024 x 768, with twm or without a manager: each passes on its own.
inline void RunEachOnAPrivateServer(bool manager, std::initializer_list<const char*> runs) {
    xwatch::PrivateServer server;
    if (!server.Start(manager, 1024, 768)) {
        if (displaytest::RequireGL()) FAIL() << server.failure;
        GTEST_SKIP() << server.failure;
    }
    for (const char* run : runs) {
        std::string printed;
        EXPECT_EQ(xwatch::RunThisProgram(run, &printed), 0) << run << ":\n" << printed;
        EXPECT_NE(printed.find("[  PASSED  ] 1 test"), std::string::npos) << run << " ran:\n" << printed;
    }
}

inline std::string ServerName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "UnderTwm" : "WithoutAManager";
}

}  // namespace formstest
