// The open and save file form: its patterns, listing, filters, moving
// between folders, typed names, keys and clicks on a folder made for each
// test, without a display; nothing shown with errors hidden or headless; the
// real form window answered by events typed into it; and a game on the real
// start-up with its window whose get_open_filename and get_save_filename
// open that form.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/code/RunState.h"
#include "host/gl/SDLDialogForms.h"
#include "host/gl/SDLErrorDialog.h"
#include "host/gl/SDLFileDialog.h"
#include "tests/host/DisplayTestSupport.h"
#include "tests/host/gl_game/GLRunnerGameTest.h"
#include "tests/host/window/FormEvents.h"

namespace test_sdl_file_dialog {

namespace fs = std::filesystem;
using State = FileDialogBrowser::State;

using formevents::Key;
using formevents::Text;

// The pattern has to cover the whole name, so "*.png" refuses "a.png.bak". "*.*" also takes names
// without a dot, and "?" stands for exactly one character, so "level?.dat" refuses "level12.dat".
TEST(FileDialogPatternTest, WildcardsMatchWholeCharactersWithoutCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.png", "a.png", true},        {"*.png", "A.PNG", true},      {"*.png", "a.png.bak", false},
        {"*.png", "png", false},         {"*.*", "noextension", true},  {"*", "anything.at.all", true},
        {"level?.dat", "level1.dat", true}, {"level?.dat", "level12.dat", false},
        {"level?.dat", "level\xC3\xA9.dat", true},  // one character, two bytes
        {"*a*b", "xxaxxb", true},        {"*a*b", "xxbxxa", false},     {"save", "SAVE", true},
        {"save", "save2", false},        {"", "", true},                {"**.txt", "x.txt", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileDialog_PatternMatches(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// A folder of its own per test: sub-folders, files of several kinds, hidden entries.
class FileDialogBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep runs side by side, and tests in one run, out of
        // each other's folders.
        root_ = (fs::temp_directory_path() / ("file_form_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                    .string();
        // An earlier run that ended early may have left a folder with the same process id; its
        // files would upset the exact listings.
        fs::remove_all(root_);
        fs::create_directories(root_ + "/maps/deep");
        fs::create_directories(root_ + "/Zeta");
        fs::create_directories(root_ + "/.git");
        // Four of these can be listed in the top folder: A.DAT, b.dat, c.txt and notes. The counts
        // in the tests rest on this set, so a new file here changes them.
        for (const char* f : {"b.dat", "A.DAT", "c.txt", "notes", ".hidden.dat", "maps/deep.dat", "maps/deep/x.dat"})
            std::ofstream(root_ + "/" + f) << "x";
    }
    void TearDown() override { fs::remove_all(root_); }

    FileDialogRequest Request(bool save, const char* filter, const char* name = "", const char* extension = "") {
        FileDialogRequest r;
        r.save = save;
        r.filter = filter;
        r.defaultName = name;
        // Points into root_, so root_ must not change while the request is in use.
        r.folder = root_.c_str();
        r.defaultExtension = extension;
        return r;
    }
    static std::vector<std::string> Names(const FileDialogBrowser& form) {
        std::vector<std::string> names;
        // A folder gets a slash at its end, so one comparison covers names, order and kind.
        for (const FileDialogBrowser::Entry& e : form.Entries()) names.push_back(e.folder ? e.name + "/" : e.name);
        return names;
    }
    static State Press(FileDialogBrowser& form, SDL_Keycode key) { return form.HandleEvent(Key(key)); }
    // Typed text arrives in pieces of at most 31 bytes, as SDL's text events carry it.
    static State Typed(FileDialogBrowser& form, const std::string& text) {
        for (size_t at = 0; at < text.size(); at += 31) form.HandleEvent(Text(text.substr(at, 31).c_str()));
        // The result is the state after Return; the states of the text events before it are not
        // looked at.
        return Press(form, SDLK_RETURN);
    }
    // Clicks the middle of the rectangle. SDL carries the click count in the event itself, so a
    // double click is one event with clicks set to 2.
    static State ClickAt(FileDialogBrowser& form, const DialogFormEdits::Rect& r, int clicks = 1) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = r.x + r.w / 2;
        e.button.y = r.y + r.h / 2;
        e.button.clicks = static_cast<Uint8>(clicks);
        return form.HandleEvent(e);
    }
    // The middle of a list row in view.
    static DialogFormEdits::Rect Row(const FileDialogBrowser& form, int row) {
        // The row counts from the top of the view, not from the first entry, so after scrolling
        // row 0 is entry Top().
        return {form.listRect.x + 4, form.listRect.y + 2 + row * FileDialogBrowser::kRowHeight, 40,
                FileDialogBrowser::kRowHeight};
    }

    std::string root_;
};

TEST_F(FileDialogBrowserTest, FoldersComeFirstAndFilesPassTheChosenFilter) {
    // The filter is pairs of a text and its patterns, split by "|". Several patterns are split by
    // ";", and the space after it is not part of the pattern.
    FileDialogBrowser form(Request(false, "Levels|*.dat|Text|*.txt; *.md|All|*.*"));
    EXPECT_EQ(form.Folder(), root_);
    ASSERT_EQ(form.Filters().size(), 3u);
    EXPECT_EQ(form.Filters()[1].patterns, (std::vector<std::string>{"*.txt", "*.md"}));
    EXPECT_EQ(form.FilterText(), "Levels");
    // Hidden entries stay out; names sort without case.
    EXPECT_EQ(Names(form), (std::vector<std::string>{"../", "maps/", "Zeta/", "A.DAT", "b.dat"}));
    Press(form, SDLK_F4);
    EXPECT_EQ(form.FilterText(), "Text");
    EXPECT_EQ(Names(form), (std::vector<std::string>{"../", "maps/", "Zeta/", "c.txt"}));
    // A click on the filter steps on just as F4 does, here from Text to All.
    ClickAt(form, form.filterRect);
    EXPECT_EQ(Names(form), (std::vector<std::string>{"../", "maps/", "Zeta/", "A.DAT", "b.dat", "c.txt", "notes"}));
    Press(form, SDLK_F4);  // round to the first again
    EXPECT_EQ(form.FilterText(), "Levels");

    struct Case {
        const char* filter;
        size_t files;
    };
    // No filter, or a text without patterns: every file.
    for (const Case& c : {Case{"", 4}, Case{"Just a text", 4}, Case{"Odd|*.dat|Trailing", 2}}) {
        FileDialogBrowser other(Request(false, c.filter));
        // The 3 are "..", maps and Zeta. In the last case the text at the end has no patterns of
        // its own, and the *.dat pair before it still leaves two files.
        EXPECT_EQ(other.Entries().size(), 3 + c.files) << c.filter;
    }
}

TEST_F(FileDialogBrowserTest, FoldersAreEnteredAndLeftByKeysClicksAndTypedNames) {
    FileDialogBrowser form(Request(false, "Levels|*.dat"));
    // With nothing selected, the first Down lands on "..", entry 0, and the second on maps, entry
    // 1.
    Press(form, SDLK_DOWN);
    Press(form, SDLK_DOWN);
    EXPECT_EQ(form.Entries()[size_t(form.Selected())].name, "maps");
    // Return on a folder goes into it, so the form stays open and the selection is cleared for the
    // new listing.
    EXPECT_EQ(Press(form, SDLK_RETURN), State::kOpen);
    EXPECT_EQ(form.Folder(), root_ + "/maps");
    EXPECT_EQ(Names(form), (std::vector<std::string>{"../", "deep/", "deep.dat"}));
    EXPECT_EQ(form.Selected(), -1);
    // Tab moves between the name and the list; on the list Backspace goes up.
    EXPECT_EQ(form.CurrentFocus(), FileDialogBrowser::Focus::kList);
    Press(form, SDLK_TAB);
    EXPECT_EQ(form.CurrentFocus(), FileDialogBrowser::Focus::kName);
    Press(form, SDLK_BACKSPACE);  // on the empty name: nothing
    EXPECT_EQ(form.Folder(), root_ + "/maps");
    Press(form, SDLK_TAB);
    Press(form, SDLK_BACKSPACE);
    EXPECT_EQ(form.Folder(), root_);
    // A double click on a folder's row, then on "..".
    EXPECT_EQ(ClickAt(form, Row(form, 2), 2), State::kOpen);
    EXPECT_EQ(form.Folder(), root_ + "/Zeta");
    ClickAt(form, Row(form, 0), 2);
    EXPECT_EQ(form.Folder(), root_);
    // Typed: a folder, a path through "..", the root's parent.
    EXPECT_EQ(Typed(form, "maps/deep"), State::kOpen);
    EXPECT_EQ(form.Folder(), root_ + "/maps/deep");
    EXPECT_EQ(form.Name(), "");
    // From maps/deep the two ".." lead back to the test's folder, and Zeta is entered from there.
    Typed(form, "../../Zeta/");
    EXPECT_EQ(form.Folder(), root_ + "/Zeta");
    // A leading slash starts from the root, and going up from the root stays there.
    Typed(form, "/../..");
    EXPECT_EQ(form.Folder(), "/");
    for (const FileDialogBrowser::Entry& e : form.Entries()) EXPECT_NE(e.name, "..");  // nothing above the root
    // A folder that is not there stays where it was, saying so.
    Typed(form, root_ + "/missing/");
    EXPECT_EQ(form.Folder(), "/");
    EXPECT_EQ(form.Status(), "The folder " + root_ + "/missing does not exist.");
    // notes exists but is a plain file, so it gets another message than a missing folder. Enter
    // returns false and the folder in view stays.
    EXPECT_FALSE(form.Enter(root_ + "/notes"));
    EXPECT_EQ(form.Status(), "The folder " + root_ + "/notes cannot be opened.");
    EXPECT_EQ(form.Folder(), "/");
}

TEST_F(FileDialogBrowserTest, TheOpenFormAnswersAnExistingFileOnly) {
    struct Case {
        const char* typed;
        State state;
        std::string answer;  // relative to the folder; "" when still open
        const char* status;
    };
    // A typed name can reach a hidden file that the list leaves out. In a status, "@" stands for
    // the test's folder, whose path is only known at run time.
    const Case cases[] = {
        {"b.dat", State::kOk, "/b.dat", ""},
        {"maps/deep.dat", State::kOk, "/maps/deep.dat", ""},
        {"./maps/../c.txt", State::kOk, "/c.txt", ""},  // a typed name need not pass the filter
        {".hidden.dat", State::kOk, "/.hidden.dat", ""},
        {"gone.dat", State::kOpen, "", "The file gone.dat was not found."},
        {"nowhere/x.dat", State::kOpen, "", "The folder @/nowhere does not exist."},
    };
    for (const Case& c : cases) {
        // A new form for each case, so no name, folder or status is carried over from the one
        // before.
        FileDialogBrowser form(Request(false, "Levels|*.dat"));
        EXPECT_EQ(Typed(form, c.typed), c.state) << c.typed;
        // The answer stays empty for as long as the form is open, also after a name that was
        // refused.
        EXPECT_EQ(form.Answer(), c.answer.empty() ? "" : root_ + c.answer) << c.typed;
        std::string status = c.status;
        if (status.find('@') != std::string::npos) status.replace(status.find('@'), 1, root_);
        EXPECT_EQ(form.Status(), status) << c.typed;
    }
    // An absolute path, the typed name beginning empty.
    FileDialogBrowser form(Request(false, ""));
    // A path from the root is used as it is, not joined to the folder in view.
    EXPECT_EQ(Typed(form, (root_ + "/maps/deep/x.dat")), State::kOk);
    EXPECT_EQ(form.Answer(), root_ + "/maps/deep/x.dat");
}

TEST_F(FileDialogBrowserTest, ATypedPatternListsWhatItMatches) {
    FileDialogBrowser form(Request(false, "Levels|*.dat"));
    // A name with wildcards is a filter, not a file: it takes the filter's place, the name is
    // emptied and the form stays open. Case does not count here either, so "*.TXT" lists c.txt.
    EXPECT_EQ(Typed(form, "*.TXT"), State::kOpen);
    EXPECT_EQ(form.FilterText(), "*.TXT");
    EXPECT_EQ(form.Name(), "");
    EXPECT_EQ(Names(form), (std::vector<std::string>{"../", "maps/", "Zeta/", "c.txt"}));
    // The part before the last slash is entered first, then the rest is used as the pattern in
    // that folder.
    Typed(form, "maps/deep/?.dat");
    EXPECT_EQ(form.Folder(), root_ + "/maps/deep");
    EXPECT_EQ(Names(form), (std::vector<std::string>{"../", "x.dat"}));
    Press(form, SDLK_F4);  // back to the filter
    EXPECT_EQ(form.FilterText(), "Levels");
}

TEST_F(FileDialogBrowserTest, TheSaveFormAddsTheExtensionAndAsksBeforeReplacing) {
    FileDialogBrowser form(Request(true, "Levels|*.dat", "", "dat"));
    // The extension is added only where the name has none: "new" becomes new.dat, while "A.DAT"
    // further down stays as typed.
    EXPECT_EQ(Typed(form, "new"), State::kOk);
    EXPECT_EQ(form.Answer(), root_ + "/new.dat");

    FileDialogBrowser again(Request(true, "Levels|*.dat", "", "dat"));
    EXPECT_EQ(Typed(again, "b"), State::kOpen);  // b.dat is there
    EXPECT_EQ(again.Status(), "b.dat already exists. Press OK again to replace it.");
    EXPECT_EQ(again.Answer(), "");
    // A second OK on the unchanged name confirms the replacement, and it may come by click
    // although the first came by Return.
    EXPECT_EQ(ClickAt(again, again.okRect), State::kOk);
    EXPECT_EQ(again.Answer(), root_ + "/b.dat");

    FileDialogBrowser changed(Request(true, "Levels|*.dat", "", "dat"));
    Typed(changed, "b");
    // One Backspace empties the field, because the warning left the name as typed, "b", without
    // the added extension. Editing also takes back the consent, so the next existing name needs a
    // warning of its own.
    Press(changed, SDLK_BACKSPACE);
    EXPECT_EQ(Typed(changed, "A.DAT"), State::kOpen);  // another existing name: warned again
    EXPECT_EQ(changed.Status(), "A.DAT already exists. Press OK again to replace it.");

    FileDialogBrowser nowhere(Request(true, "Levels|*.dat", "", "dat"));
    // The form does not create folders for a new file; a missing one keeps it open.
    EXPECT_EQ(Typed(nowhere, "nowhere/x"), State::kOpen);
    EXPECT_EQ(nowhere.Status(), "The folder " + root_ + "/nowhere does not exist.");
    // The typed name keeps to the longest path; under the folder it is longer still.
    FileDialogBrowser tooLong(Request(true, "", ""));
    // The field stops at kPathMax and drops the 10 characters beyond it. Joined to the folder, the
    // name is over the limit again, and the form refuses it instead of cutting it to another name.
    const std::string name(FileDialogBrowser::kPathMax + 10, 'n');
    EXPECT_EQ(Typed(tooLong, name), State::kOpen);
    EXPECT_EQ(tooLong.Name().size(), FileDialogBrowser::kPathMax);
    EXPECT_EQ(tooLong.Status(), "The name is too long.");
}

TEST_F(FileDialogBrowserTest, StartsInTheFolderGivenOrTheDefaultNamesOrTheCurrentOne) {
    // A default name may hold a path: "maps/" moves the starting folder and only "deep.dat" goes
    // into the name field, so Return alone answers it.
    FileDialogRequest r = Request(false, "", "maps/deep.dat");
    FileDialogBrowser named(r);
    EXPECT_EQ(named.Folder(), root_ + "/maps");
    EXPECT_EQ(named.Name(), "deep.dat");
    EXPECT_EQ(Press(named, SDLK_RETURN), State::kOk);
    EXPECT_EQ(named.Answer(), root_ + "/maps/deep.dat");

    r = Request(false, "", "plain.dat");
    const std::string missing = root_ + "/missing";
    // The request holds only the pointer, so the string is a named variable that outlives the
    // forms made from it.
    r.folder = missing.c_str();
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    FileDialogBrowser fallback(r);
    // A starting folder that does not exist gives way to the current one, without an error.
    EXPECT_EQ(fallback.Folder(), fs::path(cwd).lexically_normal().string());
    EXPECT_EQ(fallback.Name(), "plain.dat");
    // Null for the folder and the name has to work like giving none.
    r.folder = nullptr;
    r.defaultName = nullptr;
    FileDialogBrowser none(r);
    EXPECT_EQ(none.Folder(), fallback.Folder());
    EXPECT_EQ(none.Name(), "");
}

TEST_F(FileDialogBrowserTest, KeysAndClicksSelectScrollAndEnd) {
    // The numbers 100 to 129 all have three digits, so sorting by name also sorts by number, and
    // entry 3 is level100.
    for (int i = 0; i < 30; ++i) std::ofstream(root_ + "/maps/level" + std::to_string(100 + i) + ".dat") << "x";
    // The slash at the end makes the default name a folder only, so the name field starts empty.
    FileDialogRequest r = Request(false, "Levels|*.dat", "maps/");
    FileDialogBrowser form(r);
    ASSERT_EQ(form.Folder(), root_ + "/maps");
    ASSERT_EQ(form.Entries().size(), 33u);  // "..", deep/, deep.dat, 30 levels
    // Selecting a file makes it the typed name; a folder leaves the name alone.
    Press(form, SDLK_DOWN);
    Press(form, SDLK_DOWN);
    EXPECT_EQ(form.Name(), "");
    Press(form, SDLK_DOWN);
    EXPECT_EQ(form.Name(), "deep.dat");
    // Moves on by one page from entry 2, deep.dat, and the list scrolls just far enough to make
    // the selected entry the last row in view.
    Press(form, SDLK_PAGEDOWN);
    EXPECT_EQ(form.Selected(), 2 + FileDialogBrowser::kRows);
    EXPECT_EQ(form.Top(), form.Selected() - FileDialogBrowser::kRows + 1);  // kept in view
    Press(form, SDLK_END);
    EXPECT_EQ(form.Name(), "level129.dat");
    Press(form, SDLK_HOME);
    EXPECT_EQ(form.Top(), 0);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // A negative y scrolls down the list. 100 notches are far more than there are rows, which
    // tests the stop at the end.
    wheel.wheel.y = -100;
    form.HandleEvent(wheel);
    EXPECT_EQ(form.Top(), 33 - FileDialogBrowser::kRows);  // no further than the last row
    wheel.wheel.y = 1;
    form.HandleEvent(wheel);
    EXPECT_EQ(form.Top(), 33 - FileDialogBrowser::kRows - 3);  // three rows a notch
    // SDL marks flipped wheels whose values have the opposite sign, so -1 here scrolls up by three
    // rows, as 1 did before.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    wheel.wheel.y = -1;
    form.HandleEvent(wheel);
    EXPECT_EQ(form.Top(), 33 - FileDialogBrowser::kRows - 6);
    // Still flipped, so this goes down and puts the list back at its end, where the clicks below
    // count from.
    wheel.wheel.y = 100;
    form.HandleEvent(wheel);
    // A click outside everything changes nothing.
    EXPECT_EQ(ClickAt(form, {0, 0, 2, 2}), State::kOpen);
    EXPECT_EQ(form.Top(), 33 - FileDialogBrowser::kRows);
    // One click selects, a double click chooses.
    EXPECT_EQ(ClickAt(form, Row(form, 0)), State::kOpen);
    // The top row is entry 33 - kRows, and the three entries before level100 are taken off again
    // to get its number.
    EXPECT_EQ(form.Name(), "level" + std::to_string(100 + 33 - FileDialogBrowser::kRows - 3) + ".dat");
    EXPECT_EQ(ClickAt(form, Row(form, 1), 2), State::kOk);
    EXPECT_EQ(form.Answer(), root_ + "/maps/level" + std::to_string(100 + 33 - FileDialogBrowser::kRows - 2) + ".dat");

    // Every way to cancel.
    FileDialogBrowser a(r), b(r), c(r);
    EXPECT_EQ(Press(a, SDLK_ESCAPE), State::kCancel);
    EXPECT_EQ(ClickAt(b, b.cancelRect), State::kCancel);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    EXPECT_EQ(c.HandleEvent(close), State::kCancel);
    EXPECT_EQ(a.Answer(), "");
    // OK with nothing typed and nothing selected stays open.
    FileDialogBrowser d(r);
    // An empty name must not be answered as the folder itself.
    EXPECT_EQ(ClickAt(d, d.okRect), State::kOpen);
    // Control characters never reach the name; its end is whole characters.
    FileDialogBrowser e(r);
    // The literal is in two parts because "\x7Fc" would be read as one longer hex number. The tab
    // and the delete character are dropped, and the letters around them stay.
    e.HandleEvent(Text("a\tb\x7F" "c"));
    EXPECT_EQ(e.Name(), "abc");
    e.HandleEvent(Text("\xC3\xA9"));
    // One Backspace takes both bytes of the character typed last; taking one would leave half a
    // character in the name.
    Press(e, SDLK_BACKSPACE);
    EXPECT_EQ(e.Name(), "abc");
}

// ---------------------------------------------------------------------------
// The form's window

class SDLFileFormTest : public displaytest::WindowSystemTest {
protected:
    void SetUp() override {
        WindowSystemTest::SetUp();
        // Stops before anything is saved or created when there is no window system; TearDown makes
        // the same check, so the two must change together.
        if (!HasWindowSystem()) return;
        oldShown_ = g_ErrorsShown;
        oldHeadless_ = g_Headless;
        g_ErrorsShown = true;
        g_Headless = false;
        root_ = (fs::temp_directory_path() / ("file_window_" + std::to_string(::getpid()))).string();
        fs::create_directories(root_ + "/maps");
        std::ofstream(root_ + "/maps/deep.dat") << "x";
    }
    void TearDown() override {
        if (!HasWindowSystem()) return;
        fs::remove_all(root_);
        g_ErrorsShown = oldShown_;
        g_Headless = oldHeadless_;
        WindowSystemTest::TearDown();
    }
    FileDialogRequest Request(bool save, const char* title) {
        FileDialogRequest r;
        r.save = save;
        r.filter = "Levels|*.dat";
        r.defaultName = "";
        r.folder = root_.c_str();
        r.title = title;
        // Given to the save form only, which is why "maps/new" is answered as new.dat below.
        r.defaultExtension = save ? "dat" : "";
        return r;
    }
    SDLDialogForms forms;
    std::string root_;

private:
    bool oldShown_ = true, oldHeadless_ = false;
};

// Errors hidden or not (the form is the game's own, no error box), but
// never in a headless run.
TEST_F(SDLFileFormTest, NothingShowsHeadless) {
    // The first run hides errors and the second shows them; both are headless, which alone must be
    // enough to keep the form away and the path untouched.
    for (int run = 0; run < 2; ++run) {
        g_ErrorsShown = run != 0;
        g_Headless = true;
        std::string path = "kept";
        EXPECT_EQ(forms.File(Request(false, "t"), &path), DialogAnswer::kNotShown);
        EXPECT_EQ(forms.File(Request(true, "t"), &path), DialogAnswer::kNotShown);
        EXPECT_EQ(path, "kept");
    }
}

// Once the form's window with the title is up, types the steps into it from
// SDL's timer thread: text, or a key named in brackets.
struct Typing {
    const char* title;
    std::vector<std::string> steps;
    // Atomic because the timer's thread writes them while the test's thread may read them.
    std::atomic<int> typed{0}, looks{0};
};
// SDL takes the returned number as the wait until the next call, and 0 ends the timer. The data
// must outlive the timer, so callers remove it before their Typing goes.
Uint32 TypeIntoForm(Uint32, void* data) {
    Typing& t = *static_cast<Typing*>(data);
    // SDL numbers windows from 1 and gives null for an id not in use, so trying the low ids finds
    // the form without its cooperation.
    for (Uint32 id = 1; id < 64; ++id) {
        SDL_Window* w = SDL_GetWindowFromID(id);
        if (!w || std::strcmp(SDL_GetWindowTitle(w), t.title) != 0) continue;
        for (const std::string& s : t.steps) {
            SDL_Event e{};
            if (s == "[Return]" || s == "[Escape]" || s == "[Down]") {
                e.type = SDL_KEYDOWN;
                e.key.windowID = id;
                e.key.keysym.sym = s == "[Return]" ? SDLK_RETURN : s == "[Escape]" ? SDLK_ESCAPE : SDLK_DOWN;
            } else {
                e.type = SDL_TEXTINPUT;
                e.text.windowID = id;
                // Copies at most 31 bytes, and the zeroed event supplies the end of the string; a
                // longer step would be cut, so steps have to be short.
                std::strncpy(e.text.text, s.c_str(), sizeof e.text.text - 1);
            }
            // SDL allows pushing from another thread, and so the events reach a form whose own
            // loop keeps the test's thread busy.
            SDL_PushEvent(&e);
        }
        t.typed = 1;
        return 0;
    }
    // 100 looks, 50 ms apart, are about five seconds.
    if (++t.looks > 100) {
        // The form never came up where it was looked for: end it rather than wait forever.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        return 0;
    }
    return 50;  // not up yet: look again
}

// File returns only once the form has ended, so the typing cannot come from this thread; the timer
// is started first and finds the window when it is up.
TEST_F(SDLFileFormTest, TheFormWindowAnswersWhatIsTypedIntoIt) {
    if (!HasWindowSystem()) return;
    if (SDL_InitSubSystem(SDL_INIT_TIMER) != 0) GTEST_SKIP() << SDL_GetError();
    struct Case {
        bool save;
        std::vector<std::string> steps;
        DialogAnswer answer;
        std::string path;
        bool errorsShown = true;
    };
    // In the first case "maps" and Return enter the folder, two Downs pass ".." and reach
    // deep.dat, and Return answers it. The form only gives back a path and writes no file, so
    // maps/new.dat can be answered again in the last case without the question about replacing it.
    const Case cases[] = {
        {false, {"maps", "[Return]", "[Down]", "[Down]", "[Return]"}, DialogAnswer::kOk, root_ + "/maps/deep.dat"},
        {true, {"maps/new", "[Return]"}, DialogAnswer::kOk, root_ + "/maps/new.dat"},
        {true, {"maps/new", "[Escape]"}, DialogAnswer::kCancel, "unchanged"},
        {true, {"maps/new", "[Return]"}, DialogAnswer::kOk, root_ + "/maps/new.dat", false},  // -noerrors
    };
    for (const Case& c : cases) {
        g_ErrorsShown = c.errorsShown;
        Typing typing{"Pick a level", c.steps};
        const SDL_TimerID timer = SDL_AddTimer(50, TypeIntoForm, &typing);
        std::string path = "unchanged";
        EXPECT_EQ(forms.File(Request(c.save, "Pick a level"), &path), c.answer);
        // The timer holds a pointer to typing, which ends with this round of the loop.
        SDL_RemoveTimer(timer);
        // A quit pushed by a timer that gave up would otherwise end the next case's form.
        SDL_FlushEvent(SDL_QUIT);
        // Shows that the steps ended the form, not the quit for a form that was not found.
        EXPECT_EQ(typing.typed.load(), 1);
        EXPECT_EQ(path, c.path);
    }
    SDL_QuitSubSystem(SDL_INIT_TIMER);
}

// ---------------------------------------------------------------------------
// Through the real start-up

enum Ref { kOpenFile, kSaveFile, kRefCount };
// In the order of Ref, which is used as the index. Both start below 0, and the test of the run
// with the window expects 0 or more, so a name that was not bound shows there.
BuiltinRefEntry g_refs[kRefCount] = {{"get_open_filename", -7}, {"get_save_filename_ext", -7}};
// Not "", because that is what a cancelled dialog answers; "<unset>" means the call was never
// made.
std::string g_folder, g_opened = "<unset>", g_saved = "<unset>";
int g_typedForms = 0;

// Asks both forms in the first frame; each is answered by Return.
void AskForFiles(CInstance* self, CInstance*) {
    // The first title is the form's own, as the open call passes none; the second is passed below.
    // Return is the only step needed, since both calls give a default name.
    Typing open{"Open", {"[Return]"}}, save{"Save the game", {"[Return]"}};
    SDL_TimerID timer = SDL_AddTimer(50, TypeIntoForm, &open);
    // The name comes with its full path, so the form starts in that folder with level.dat as the
    // name.
    g_opened = rungame::CallBoundText(g_refs[kOpenFile], self, {"Levels|*.dat", (g_folder + "/level.dat").c_str()});
    SDL_RemoveTimer(timer);
    timer = SDL_AddTimer(50, TypeIntoForm, &save);
    // No extension is passed here; "slot" gets ".sav" from the first filter, so the answer is
    // slot.sav.
    g_saved = rungame::CallBoundText(g_refs[kSaveFile], self,
                                     {"Saves|*.sav|All|*.*", "slot", g_folder.c_str(), "Save the game"});
    SDL_RemoveTimer(timer);
    // Each counts 1 once its steps were pushed, so two typed forms make 2 and a headless run,
    // where no window comes up, leaves 0.
    g_typedForms = open.typed + save.typed;
    // The event is a step and would ask again in the next frame, so the game ends here.
    rungame::EndGame(0);
}

class FileFormGameTest : public gltest::GLRunnerGameTest {
protected:
    void SetUp() override {
        gltest::GLRunnerGameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (SDL_InitSubSystem(SDL_INIT_TIMER) != 0) GTEST_SKIP() << SDL_GetError();
        // Tells TearDown that the timer subsystem is up and has to be shut down again; after a
        // skip above, neither that nor the folder needs clearing.
        timer_ = true;
        g_folder = (fs::temp_directory_path() / ("file_game_" + std::to_string(::getpid()))).string();
        fs::create_directories(g_folder);
        std::ofstream(g_folder + "/level.dat") << "x";
        g_opened = g_saved = "<unset>";
        g_typedForms = 0;
        // The game function calls through g_refs, so they are bound before any run.
        rungame::BindBuiltinRefs(g_refs);
        InstallPlatform(&forms_);  // with the real dialog forms
        AddObject("o_files", {{kEventStep, 0, AskForFiles}});
        // Step events come to objects placed in a room, so without this instance AskForFiles would
        // not run.
        Place(AddRoom("r_files", 64, 48), "o_files", 0, 0);
    }
    void TearDown() override {
        if (timer_) {
            SDL_FlushEvent(SDL_QUIT);
            SDL_QuitSubSystem(SDL_INIT_TIMER);
            fs::remove_all(g_folder);
        }
        // forms_ belongs to the fixture and is destroyed after this, so the engine must not keep
        // it for the next test.
        Dialog_SetForms(nullptr);
        Dialog_SetFileDialogHook(nullptr);
        gltest::GLRunnerGameTest::TearDown();
    }
    SDLDialogForms forms_{&window_};

private:
    bool timer_ = false;
};

TEST_F(FileFormGameTest, TheGamesFileDialogsOpenTheFormAndAnswerItsPath) {
    // False asks for a run with the window; the test below leaves it out and gets a headless one.
    ASSERT_EQ(Run({}, false), 0) << output;
    for (const BuiltinRefEntry& r : g_refs) EXPECT_GE(r.index, 0) << r.name;
    EXPECT_EQ(g_typedForms, 2);
    EXPECT_EQ(g_opened, g_folder + "/level.dat");
    EXPECT_EQ(g_saved, g_folder + "/slot.sav");
}

TEST_F(FileFormGameTest, AHeadlessRunAnswersAtOnceAsCancelled) {
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_typedForms, 0);
    // Empty and not "<unset>": the calls were made and came back as cancelled, without waiting for
    // a form.
    EXPECT_EQ(g_opened, "");
    EXPECT_EQ(g_saved, "");
}

}  // namespace test_sdl_file_dialog
