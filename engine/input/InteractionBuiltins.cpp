// The interaction module's routines: keyboard and mouse queries over the
// frame state, the clears, the waits, synthesised keys, the file dialogs,
// show_error, and the settings and texts of what this platform does not show.
#include "engine/input/InteractionBuiltins.h"

#include <time.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/GameHeader.h"
#include "engine/input/InputState.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/RoomSwitch.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/system/FileDialogs.h"
#include "engine/system/WindowState.h"

namespace {

// Script-callable routines of the interaction module: each takes its arguments from args and, when
// it has an answer, writes it into result. Key and button checks read the frame's input state
// through two shared helpers, while live key queries and synthesised keys go to the host window.
// The clears pump the message queue first and then wipe the state, and the waits pump in a loop
// until a key, a button or a quit request arrives. Three file-level variables hold what lasts
// between calls: the splash settings, the double-click switch and the sleep function used by the
// waits. Functions without an implementation here print a line on the debug console or do nothing.
constexpr int32_t kNumLockKey = 144;
constexpr int32_t kWaitPumpMilliseconds = 50;
constexpr int32_t kDebugEventLine = 1;  // the remote debugger's log kind of debug events

// Owns the caption string it points to, so the caption must be freed before it is replaced, and a
// plain copy of this struct would share the pointer.
SplashSettings g_splash;
// Written by F_DeviceMouseDbclickEnable and read through Mouse_DoubleClickEnabled;
// Splash_ResetSettings turns it off together with the splash settings.
bool g_doubleClick = false;

// Splits the time into whole seconds and nanoseconds: 1500 gives 1 s and 500000000 ns. When a
// signal interrupts the sleep, nanosleep stores the time left back into pause, so the loop sleeps
// only the rest. Any other failure ends it at once; a negative time is such a case, since
// nanosleep rejects it.
void RealSleep(int32_t milliseconds) {
    timespec pause{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}
// Never null: the setter puts RealSleep in place of a null, and Interaction_Sleep calls the
// pointer without a test.
InteractionSleeper g_sleeper = RealSleep;

// Missing texts are kept as empty ones.
char* CopyText(const char* text) { return String_Duplicate(text ? text : ""); }

// Script truth values are reals, exactly 1.0 or 0.0.
void SetFlag(ScriptValue& result, bool on) { result.SetReal(on ? 1.0 : 0.0); }

// Scans the 256 bytes of one key array: 0 asks "none set", 1 "any set".
bool CheckKeyArray(const uint8_t* keys, int32_t key) {
    // Codes 0 and 1 are questions about the whole array, so those two entries cannot be asked for
    // singly, though the scan still counts them. With only key 65 set, 0 gives false, 1 gives
    // true, 65 true, 66 false and 300 false.
    if (key == 0 || key == 1) {
        bool any = false;
        for (int32_t k = 0; k < kInputKeyCount && !any; ++k) any = keys[k] != 0;
        return key == 1 ? any : !any;
    }
    // The bounds come before the array access, so a negative or too large code from a script never
    // indexes outside the array.
    return key > 1 && key < kInputKeyCount && keys[key] != 0;
}

// The button rules of the six button checks: -1 any of 1..3, 0 none of them,
// 1..3 that one; anything else (a device outside 0..9 too) is 0.
using ButtonTest = bool (*)(int32_t button, int32_t device);
bool CheckButton(ButtonTest test, int32_t button, int32_t device) {
    // Tested before anything else, so the test function never receives a device out of range. It
    // also means that asking for button 0 on such a device gives false, not "none held".
    if (device < 0 || device >= kInputMouseDevices) return false;
    if (button == -1 || button == 0) {
        bool any = false;
        // The || stops calling test after the first button found. With only button 2 held, -1
        // gives true, 0 false, 2 true and 1 false.
        for (int32_t b = 1; b <= kInputMouseButtons; ++b) any = any || test(b, device);
        return button == -1 ? any : !any;
    }
    return button >= 1 && button <= kInputMouseButtons && test(button, device);
}

// What the not-built functions print on the debug console.
void NotBuilt(const char* text) { Console_Debug()->Output("%s", text); }

// The run was asked to end (a quit message, or the window is gone).
bool QuitAsked() { return Runner_Common().quitRequested || RunState == 0; }
// The waits need a window to deliver their message; headless there is none.
bool HaveWindow() { return !g_Headless && RunnerHost_Window().NativeHandle() != nullptr; }

// A chosen path may be read (open) or written (save) by the file functions
// even outside the game's areas; input held over the dialog is dropped.
void FileDialog(ScriptValue& result, bool save, int argc, const ScriptValue* args, bool ext) {
    // Missing arguments become empty strings for the filter and name. Folder and title stay null
    // unless the ext variant was called and the script passed them, so the plain variants ignore
    // any third or fourth argument.
    const char* filter = argc > 0 ? Arg_GetString(args, 0) : "";
    const char* name = argc > 1 ? Arg_GetString(args, 1) : "";
    const char* folder = ext && argc > 2 ? Arg_GetString(args, 2) : nullptr;
    const char* title = ext && argc > 3 ? Arg_GetString(args, 3) : nullptr;
    // Both dialogs take the same four values; from here on, save only decides which allow list
    // receives the path.
    const char* path = save ? Dialog_GetSaveFileName(filter, name, folder, title)
                            : Dialog_GetOpenFileName(filter, name, folder, title);
    if (path && *path) {
        char full[4096];
        // The allow list gets the full path when it can be built, otherwise the path as the dialog
        // returned it.
        const char* entry = LoadSave_FullPath(full, sizeof full, path) ? full : path;
        // Opening adds to the list for reading and saving to the one for writing, so a file picked
        // in an open dialog does not become writable through this call.
        StringFilterList_Add(save ? SaveAllowList : BundleAllowList, entry, false);
        // The script gets the dialog's own path, not the expanded form that went into the allow
        // list.
        result.SetString(path);
    } else {
        // A null or empty path, as from a cancelled dialog, gives the script an empty string and
        // leaves both allow lists alone.
        result.SetString("");
    }
    // Runs on both outcomes, since keys or buttons may have been down when the dialog took over,
    // whether or not a file was chosen.
    IO_ClearInputState();
}

}  // namespace


// Despite its name this reads the held keys of the frame state. The system's live key state is
// what F_KeyboardCheckDirect asks for.
bool Keyboard_CheckDirect(int32_t key) { return CheckKeyArray(IO_GetInputState().keyDown, key); }

bool Mouse_DoubleClickEnabled() { return g_doubleClick; }

// The caption inside stays valid only until the next F_SplashSetCaption or Splash_ResetSettings,
// which both free it.
const SplashSettings& Splash_Settings() { return g_splash; }
void Splash_ResetSettings() {
    // Must come before the assignment below, which sets the caption pointer to null and would lose
    // the string.
    MM_FREE(g_splash.caption);
    g_splash = SplashSettings{};
    g_doubleClick = false;
}

InteractionSleeper Interaction_SetSleeper(InteractionSleeper sleeper) {
    // Swaps in the new function and hands back the old one in a single step, so a caller can
    // restore it later by passing the returned pointer in again.
    return std::exchange(g_sleeper, sleeper ? sleeper : RealSleep);
}
void Interaction_Sleep(int32_t milliseconds) { g_sleeper(milliseconds); }

namespace interaction {

// ---------------------------------------------------------------------------
// Splash and show settings

void F_SplashSetCaption(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The new text is copied before the old caption is freed, so the copy cannot depend on memory
    // already released. Without an argument an empty string is stored, not null.
    char* copy = CopyText(argc > 0 ? Arg_GetString(args, 0) : "");
    MM_FREE(g_splash.caption);
    g_splash.caption = copy;
}
void F_SplashSetFullscreen(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_splash.fullscreen = Arg_GivenBool(argc, args, 0);
}
void F_SplashSetBorder(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_splash.border = Arg_GivenBool(argc, args, 0);
}
void F_SplashSetSize(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_splash.width = Arg_GivenInt32(argc, args, 0);
    g_splash.height = Arg_GivenInt32(argc, args, 1);
}
void F_SplashSetAdapt(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_splash.adapt = Arg_GivenBool(argc, args, 0);
}
void F_SplashSetTop(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_splash.top = Arg_GivenBool(argc, args, 0);
}
void F_SplashSetColour(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_splash.colour = Arg_GivenInt32(argc, args, 0);
}
void F_SplashSetMain(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_splash.main = Arg_GivenBool(argc, args, 0);
}
void F_SplashSetScale(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The count is tested before the argument is read; a call without arguments stores 0.
    g_splash.scale = argc > 0 ? Arg_GetReal(args, 0) : 0.0;
}
void F_SplashSetCursor(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_splash.cursor = Arg_GivenBool(argc, args, 0);
}
void F_SplashSetInterrupt(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_splash.interrupt = Arg_GivenBool(argc, args, 0);
}
void F_SplashSetStopKey(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_splash.stopKey = Arg_GivenBool(argc, args, 0);
}
void F_SplashSetStopMouse(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_splash.stopMouse = Arg_GivenBool(argc, args, 0);
}
// Nothing is shown; a key or click meant to end the show must not fire later.
void F_SplashShowImage(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { IO_ClearInputState(); }
void F_SplashShowText(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { IO_ClearInputState(); }
void F_SplashShowVideo(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { IO_ClearInputState(); }
void F_ShowImage(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The second argument picks fullscreen, and main is always set to its opposite: true gives
    // fullscreen on and main off. The first argument is not looked at, as no image is loaded.
    g_splash.fullscreen = Arg_GivenBool(argc, args, 1);
    g_splash.main = !g_splash.fullscreen;
    IO_ClearInputState();
}
// Takes its flag from the same position as F_ShowImage, so it can pass its arguments on unchanged.
void F_ShowVideo(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    F_ShowImage(result, self, other, argc, args);
}
void F_ShowText(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    // The colour is the third argument; the fullscreen flag, second as for images, is left to
    // F_ShowImage.
    g_splash.colour = Arg_GivenInt32(argc, args, 2);
    F_ShowImage(result, self, other, argc, args);
}
void F_ShowInfo(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    NotBuilt("show_info(str) not supported\n");
    IO_ClearInputState();
}
// Reports 0 to the script. Unlike F_ShowInfo it leaves the input state as it is.
void F_LoadInfo(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    NotBuilt("load_info(str) not supported\n");
    result.SetReal(0.0);
}

// ---------------------------------------------------------------------------
// Messages

void F_ShowMessageExt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // No dialog opens and no argument is read. The input is still cleared, and the script gets 1
    // whatever buttons it named.
    NotBuilt("show_message_ext(str,but1,but2,but3) not impleneted\n");
    IO_ClearInputState();
    result.SetReal(1.0);
}
void F_ShowError(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Without an argument an empty text is reported, so Error_Report gets a string in either case.
    const char* text = argc > 0 ? Arg_GetString(args, 0) : "";
    // Logged first: with a tool attached the report waits in the debugger's
    // paused loop, and a fatal one ends the game.
    if (ErrorReport_Services().DebuggerAttached() && GameData_MajorAbove1() && HeaderDebugByte == 0)
        Command_DebuggerOutput(kDebugEventLine, "Show error");
    // The second argument is passed on as the flag that makes the error fatal.
    Error_Report(text, Arg_GivenBool(argc, args, 1));
}
// Like the other message_* setters below, this only prints its notice: the arguments are not read,
// nothing is stored and result is left untouched.
void F_MessageAlpha(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    NotBuilt("message_alpha(alpha) not impleneted\n");
}
void F_MessageBackground(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    NotBuilt("message_background(back) not impleneted\n");
}
void F_MessageButton(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    NotBuilt("message_button(spr) not impleneted\n");
}
void F_MessageButtonFont(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    NotBuilt("message_button_font(name,size,color,style) not impleneted\n");
}
void F_MessageCaption(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    NotBuilt("message_caption(show,str) not impleneted\n");
}
void F_MessageInputColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    NotBuilt("message_input_color(col) not impleneted\n");
}
void F_MessageInputFont(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    NotBuilt("message_input_font(name,size,color,style) not impleneted\n");
}
void F_MessageMouseColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    NotBuilt("message_mouse_color(col) not impleneted\n");
}
void F_MessagePosition(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    NotBuilt("message_position(x,y) not impleneted\n");
}
void F_MessageSize(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    NotBuilt("message_size(w,h)not impleneted\n");
}
void F_MessageTextFont(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    NotBuilt("message_text_font(name,size,color,style) not impleneted\n");
}
void F_ShowMenu(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // The script gets 0 whatever default it passed, because the arguments are not read.
    NotBuilt("show_menu(str,default) not implemented.\n");
    IO_ClearInputState();
    result.SetReal(0.0);
}
void F_ShowMenuPos(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    NotBuilt("show_menu_pos(X,Y,str,default) not implemented.\n");
    IO_ClearInputState();
    result.SetReal(0.0);
}

// ---------------------------------------------------------------------------
// get_* dialogs

void F_GetColour(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // Gives colour 0 and ignores the default the script offered; the input is cleared as after a
    // real dialog.
    NotBuilt("get_color(def) is not implemented\n");
    IO_ClearInputState();
    result.SetReal(0.0);
}
// The four file name routines differ only in two switches: save or open, and whether the folder
// and title arguments count.
void F_GetOpenFilename(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    FileDialog(result, false, argc, args, false);
}
void F_GetOpenFilenameExt(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    FileDialog(result, false, argc, args, true);
}
void F_GetSaveFilename(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    FileDialog(result, true, argc, args, false);
}
void F_GetSaveFilenameExt(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    FileDialog(result, true, argc, args, true);
}
void F_GetDirectory(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // An empty string is also what the file dialogs give when nothing was chosen, so a script that
    // handles a cancelled dialog handles this too.
    NotBuilt("get_directory(dname) not implemented.\n");
    IO_ClearInputState();
    result.SetString("");
}
void F_GetDirectoryAlt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    NotBuilt("get_directory_alt(capt,root) not implemented.\n");
    IO_ClearInputState();
    result.SetString("");
}

// ---------------------------------------------------------------------------
// Keyboard

void F_KeyboardCheck(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    SetFlag(result, Keyboard_CheckDirect(Arg_GivenInt32(argc, args, 0)));
}
void F_KeyboardCheckPressed(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Goes through the same helper as the held check, so 0 and 1 mean "no key" and "any key" here
    // as well, now about keys that went down in this frame.
    SetFlag(result, CheckKeyArray(IO_GetInputState().keyPressed, Arg_GivenInt32(argc, args, 0)));
}
void F_KeyboardCheckReleased(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    SetFlag(result, CheckKeyArray(IO_GetInputState().keyReleased, Arg_GivenInt32(argc, args, 0)));
}
// The system's own key state at this moment, every code asked as it is: 0
// and 1 are not "no key" and "any key" here, as they are for the frame state.
void F_KeyboardCheckDirect(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const int32_t key = Arg_GivenInt32(argc, args, 0);
    // The range test short-circuits, so the window is asked only about codes it can have, 0 to
    // 255.
    SetFlag(result, key >= 0 && key < kInputKeyCount && RunnerHost_Window().KeyDirect(key));
}
void F_KeyboardGetNumlock(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    SetFlag(result, RunnerHost_Window().NumLockOn());
}
void F_KeyboardSetNumlock(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    IRunnerWindow& window = RunnerHost_Window();
    // Num Lock toggles on each press, so a key stroke is sent only when the wanted state differs
    // from the current one; sending it without this test would flip a state that was already
    // right.
    if (Arg_GivenBool(argc, args, 0) == window.NumLockOn()) return;
    // Press and release go out as a pair so that the key is not left held down.
    window.SynthesizeKey(kNumLockKey, true);
    window.SynthesizeKey(kNumLockKey, false);
}
// Only real key codes reach the system.
void F_KeyboardKeyPress(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const int32_t key = Arg_GivenInt32(argc, args, 0);
    // Sends only the down half; the key stays down for the system until the script calls
    // F_KeyboardKeyRelease with the same code. Code 0 and codes above 255 are dropped without
    // notice.
    if (key > 0 && key < kInputKeyCount) RunnerHost_Window().SynthesizeKey(key, true);
}
void F_KeyboardKeyRelease(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const int32_t key = Arg_GivenInt32(argc, args, 0);
    if (key > 0 && key < kInputKeyCount) RunnerHost_Window().SynthesizeKey(key, false);
}
void F_KeyboardGetMap(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(IO_GetKeyMap(Arg_GivenInt32(argc, args, 0)));
}
void F_KeyboardSetMap(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    IO_SetKeyMap(Arg_GivenInt32(argc, args, 0), Arg_GivenInt32(argc, args, 1));
}
void F_KeyboardUnsetMap(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { IO_ResetKeyMap(); }

// ---------------------------------------------------------------------------
// Mouse

void F_MouseCheckButton(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The plain mouse checks are the device checks with the device fixed at 0.
    SetFlag(result, CheckButton(Mouse_ButtonHeld, Arg_GivenInt32(argc, args, 0), 0));
}
void F_MouseCheckButtonPressed(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    SetFlag(result, CheckButton(Mouse_ButtonPressed, Arg_GivenInt32(argc, args, 0), 0));
}
void F_MouseCheckButtonReleased(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    SetFlag(result, CheckButton(Mouse_ButtonReleased, Arg_GivenInt32(argc, args, 0), 0));
}
void F_MouseWheelUp(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    SetFlag(result, Mouse_WheelUp(0));
}
void F_MouseWheelDown(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    SetFlag(result, Mouse_WheelDown(0));
}
void F_DeviceMouseDbclickEnable(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_doubleClick = Arg_GivenBool(argc, args, 0);
}
void F_DeviceMouseCheckButton(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Scripts pass the device first and the button second, while CheckButton wants the button
    // first, hence the crossed indexes. Keep them crossed in all three device checks.
    SetFlag(result, CheckButton(Mouse_ButtonHeld, Arg_GivenInt32(argc, args, 1), Arg_GivenInt32(argc, args, 0)));
}
void F_DeviceMouseCheckButtonPressed(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    SetFlag(result, CheckButton(Mouse_ButtonPressed, Arg_GivenInt32(argc, args, 1), Arg_GivenInt32(argc, args, 0)));
}
void F_DeviceMouseCheckButtonReleased(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    SetFlag(result,
            CheckButton(Mouse_ButtonReleased, Arg_GivenInt32(argc, args, 1), Arg_GivenInt32(argc, args, 0)));
}
void F_DeviceMouseX(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Both start at 0, so the script gets 0 if no position is written. The device number goes
    // through without the range test that the button checks make.
    int32_t x = 0, y = 0;
    Window_ViewsMouse(Arg_GivenInt32(argc, args, 0), &x, &y);
    result.SetReal(x);
}
void F_DeviceMouseY(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    int32_t x = 0, y = 0;
    Window_ViewsMouse(Arg_GivenInt32(argc, args, 0), &x, &y);
    result.SetReal(y);
}

// ---------------------------------------------------------------------------
// Virtual keyboard: the result keeps the value the caller gave it.

void F_KeyboardVirtualShow(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_KeyboardVirtualHide(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_KeyboardVirtualStatus(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_KeyboardVirtualHeight(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

// ---------------------------------------------------------------------------
// Clearing and waiting: messages still queued belong to the state being cleared.

void F_KeyboardClear(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const int32_t key = Arg_GivenInt32(argc, args, 0);
    // Pumping first lets queued presses of this key reach the state before it is cleared. The
    // other way round, an old press still in the queue would show up again after the clear.
    ProcessMessages();
    IO_ClearKey(key);
}
void F_MouseClear(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const int32_t button = Arg_GivenInt32(argc, args, 0);
    ProcessMessages();
    // -1 clears buttons 1 to kInputMouseButtons one by one; any other number is handed on as
    // given. Only device 0 is affected.
    if (button == -1) {
        for (int32_t b = 1; b <= kInputMouseButtons; ++b) Mouse_ClearButton(b, 0);
    } else {
        Mouse_ClearButton(button, 0);
    }
}
void F_IoClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    ProcessMessages();
    IO_ClearInputState();
}
// Delivers queued messages without clearing anything, which is what sets it apart from F_IoClear.
void F_IoHandle(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { ProcessMessages(); }

// Both waits end on their message, on quit, and at once without a window
// (nothing could ever arrive there).
void F_KeyboardWait(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    // Forgets the last key, or one typed before the call would end the wait at once. This happens
    // before the window test, so it takes effect even when there is nothing to wait for.
    IO_SetLastKey(0);
    if (!HaveWindow()) return;
    for (;;) {
        ProcessMessages();
        // Tests the pending state, which the pump feeds, rather than the frame state the key
        // checks read. Since the test comes straight after the pump, a key or quit request that
        // has just arrived ends the wait without another sleep.
        if (IO_GetPendingInputState().keyboardLastKey != 0 || QuitAsked()) return;
        // Keeps the loop from spinning: about 20 pumps a second, so a key is noticed roughly 50 ms
        // late at worst.
        Interaction_Sleep(kWaitPumpMilliseconds);
    }
}
void F_MouseWait(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    // Same pattern as F_KeyboardWait: without this reset an earlier click would satisfy the wait
    // immediately.
    Mouse_ResetLastButton();
    if (!HaveWindow()) return;
    for (;;) {
        ProcessMessages();
        // Any button ends the wait, and its number is left in the pending state.
        if (IO_GetPendingInputState().mouse.lastButton != 0 || QuitAsked()) return;
        Interaction_Sleep(kWaitPumpMilliseconds);
    }
}

void F_BrowserInputCapture(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_Nothing(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

}  // namespace interaction
