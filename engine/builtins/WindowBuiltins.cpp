// The display_* and window_* built-ins.
#include "engine/builtins/WindowBuiltins.h"

#include "engine/code/BuiltinArgs.h"
#include "engine/code/ScriptValue.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Timing.h"
#include "engine/runstate/PacerState.h"
#include "engine/system/WindowState.h"

namespace window_builtins {

namespace {

using Args = ScriptValue*;

// A mode change is followed by the display reset whatever its outcome.
void ModeResult(ScriptValue& result, bool ok) {
    // The callers make the mode change while evaluating the ok argument, so it has already
    // happened when the reset runs. Without a device the reset is skipped.
    if (Graphics_Device()) Display_Reset();
    // The answer reports the mode change alone; the reset has no influence on it.
    result.SetReal(ok ? 1.0 : 0.0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Display

void F_DisplayGetWidth(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(Display_GetWidth()); }
void F_DisplayGetHeight(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(Display_GetHeight());
}
void F_DisplayGetColourDepth(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(Display_GetColourDepth());
}
void F_DisplayGetFrequency(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(Display_GetFrequency());
}
// A fixed answer: the orientation is not queried.
void F_DisplayGetOrientation(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(0.0); }

void F_DisplaySetSize(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    // Like the other handlers here that ignore argc, this reads its arguments by index without
    // checking the count, so it relies on the caller to have supplied them.
    ModeResult(result, Display_SetSize(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)));
}
void F_DisplaySetColourDepth(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    ModeResult(result, Display_SetColourDepth(Arg_GetInt32(args, 0)));
}
void F_DisplaySetFrequency(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    ModeResult(result, Display_SetFrequency(Arg_GetInt32(args, 0)));
}
void F_DisplaySetAll(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    // Size, colour depth and frequency are handed over in one call, so there is one reset for the
    // whole change, where the three separate setters would cause one each.
    ModeResult(result, Display_SetAll(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2),
                                      Arg_GetInt32(args, 3)));
}
void F_DisplayTestAll(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    // Takes the same four arguments as F_DisplaySetAll but does not go through ModeResult, so a
    // test triggers no display reset.
    const bool ok =
        Display_TestAll(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3));
    result.SetReal(ok ? 1.0 : 0.0);
}

// The reset itself runs at the start of the pacer's next pass.
void F_DisplayReset(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    // Only the low byte is kept: 4 stays 4, 256 becomes 0 and -1 becomes 255.
    Display_SetAntialias(Arg_GetInt32(args, 0) & 0xFF);
    // Both settings are stored before the countdown is set, so they are in place when the delayed
    // reset runs.
    Graphics_Display().vsync = Arg_GetBool(args, 1);
    Display_SetResetCountdown(1);
}

void F_DisplayMouseGetX(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(Display_GetMouseX());
}
void F_DisplayMouseGetY(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(Display_GetMouseY());
}
void F_DisplayMouseSet(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    Display_SetMousePos(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}

// This and the next four handlers answer 0 whatever they are given. The setters among them ignore
// their arguments and store nothing, so a set is not visible in a later get.
void F_DisplayGetWindowsVertexBufferMethod(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(0.0);
}
void F_DisplayGetWindowsAlternateSync(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(0.0);
}
void F_DisplaySetWindowsVertexBufferMethod(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(0.0);
}
void F_DisplaySetWindowsAlternateSync(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(0.0);
}
void F_DisplaySetUiVisibility(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(0.0); }

// Method 0 sleeps out the frame; 1 counts vertical blanks.
void F_DisplaySetTimingMethod(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    const int32_t method = Arg_GetInt32(args, 0);
    // Any other method is ignored and the current one stays: 0 stores false, 1 stores true, 2
    // changes nothing. The value is written through Runner_PacerSettings, while
    // F_DisplayGetTimingMethod reads it through Runner_Pacer.
    if (method == 0 || method == 1) Runner_PacerSettings().timingByVBlank = method == 1;
}
void F_DisplayGetTimingMethod(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(Runner_Pacer().timingByVBlank ? 1.0 : 0.0);
}

// The margin is an unsigned number of milliseconds.
void F_DisplaySetSleepMargin(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    Timing_SetSleepMargin(Arg_GetInt32(args, 0));
}
void F_DisplayGetSleepMargin(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    // The cast makes the script see the unsigned reading of the margin: a stored -1 comes back as
    // 4294967295, not as a negative number.
    result.SetReal(static_cast<uint32_t>(Timing_GetSleepMargin()));
}

// ---------------------------------------------------------------------------
// Window

void F_WindowSetVisible(ScriptValue&, CInstance*, CInstance*, int, Args) {}
void F_WindowGetVisible(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(1.0); }
void F_WindowSetFullscreen(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    // Unlike its fixed neighbours, fullscreen is passed on to the window code, and its getter asks
    // there too.
    Window_SetFullscreen(Arg_GetBool(args, 0));
}
void F_WindowGetFullscreen(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(Window_GetFullscreen() ? 1.0 : 0.0);
}
void F_WindowSetShowBorder(ScriptValue&, CInstance*, CInstance*, int, Args) {}
void F_WindowGetShowBorder(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(0.0); }
void F_WindowSetShowIcons(ScriptValue&, CInstance*, CInstance*, int, Args) {}
void F_WindowGetShowIcons(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(0.0); }
void F_WindowSetStayOnTop(ScriptValue&, CInstance*, CInstance*, int, Args) {}
void F_WindowGetStayOnTop(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(0.0); }
void F_WindowSetSizeable(ScriptValue&, CInstance*, CInstance*, int, Args) {}
void F_WindowGetSizeable(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(0.0); }

// A missing argument is the empty caption.
void F_WindowSetCaption(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    // The count is tested before the array is touched, because with no arguments there is no
    // element 0 to read.
    Window_SetCaption(argc > 0 ? Arg_GetString(args, 0) : "");
}
void F_WindowGetCaption(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetString(Window_GetCaption());
}
void F_WindowSetCursor(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    Window_SetCursor(Arg_GetInt32(args, 0));
}
void F_WindowGetCursor(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(Window_GetCursor()); }
void F_WindowSetColour(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    // Read as unsigned, unlike the integer arguments around it, so a colour with the top bit set
    // fits: 0xFF0000FF is 4278190335, above the int32 limit of 2147483647.
    Window_SetColour(Arg_GetUInt32(args, 0));
}
void F_WindowGetColour(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(Window_GetColour()); }
void F_WindowSetMinWidth(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    // The four limits are passed on one at a time, and nothing here compares a minimum with its
    // maximum.
    Window_SetMinWidth(Arg_GetInt32(args, 0));
}
void F_WindowSetMaxWidth(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    Window_SetMaxWidth(Arg_GetInt32(args, 0));
}
void F_WindowSetMinHeight(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    Window_SetMinHeight(Arg_GetInt32(args, 0));
}
void F_WindowSetMaxHeight(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    Window_SetMaxHeight(Arg_GetInt32(args, 0));
}
void F_WindowSetPosition(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    Window_SetPosition(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}
void F_WindowSetSize(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    Window_SetSize(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}
void F_WindowSetRectangle(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    // One call carries position and size together, where F_WindowSetPosition and F_WindowSetSize
    // each change one of them.
    Window_SetRectangle(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3));
}
void F_WindowCenter(ScriptValue&, CInstance*, CInstance*, int, Args) { Window_Center(); }
// Does nothing, so the window keeps its current size and position.
void F_WindowDefault(ScriptValue&, CInstance*, CInstance*, int, Args) {}
void F_WindowGetX(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(Window_GetX()); }
void F_WindowGetY(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(Window_GetY()); }
void F_WindowGetWidth(ScriptValue& result, CInstance*, CInstance*, int, Args) { result.SetReal(Window_GetWidth()); }
void F_WindowGetHeight(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(Window_GetHeight());
}

// A new one-row array of 8 numbers per display.
void F_WindowGetVisibleRects(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    // The arguments are read and the query is made before result is released and rebuilt below.
    const double x1 = Arg_GetReal(args, 0), y1 = Arg_GetReal(args, 1);
    const double x2 = Arg_GetReal(args, 2), y2 = Arg_GetReal(args, 3);
    // Starts as null so that the release at the end is given a defined pointer even if the query
    // hands back no buffer.
    double* values = nullptr;
    const int32_t count = Display_GetVisibleRects(x1, y1, x2, y2, &values);
    // Whatever result held is let go first; overwriting kind and arr without this would lose the
    // old contents.
    result.Free();
    result.flags = 0;
    result.kind = kKindArray;
    result.arr = ScriptArray_Create(&result);
    // The last argument is the highest index, not a length: 2 displays need 16 values, so it is
    // 15. With a count of 0 the row is not grown and the script still gets an array. A failed
    // creation or growth skips the copy.
    if (result.arr && count > 0 && ScriptArray_GrowTo(result.arr, 0, count * 8 - 1)) {
        ScriptValue* row = result.arr->rows[0].values;
        // The values are copied in one flat run, so display d occupies indices d * 8 to d * 8 + 7;
        // the second display has 8 to 15.
        for (int32_t i = 0; i < count * 8; ++i) row[i].SetReal(values[i]);
    }
    // This function owns the buffer that the query filled. The row holds copies by now, and no
    // path returns earlier, so the buffer is released exactly once.
    MM_FREE(values);
}

void F_WindowMouseGetX(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(Window_GetMouseX());
}
void F_WindowMouseGetY(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(Window_GetMouseY());
}
void F_WindowMouseSet(ScriptValue&, CInstance*, CInstance*, int, Args args) {
    Window_SetMousePosition(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}
void F_WindowViewMouseGetX(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    // The argument is the view number, passed on without a range check here.
    // F_WindowViewsMouseGetX takes no view and leaves the choice to the window code.
    result.SetReal(Window_ViewMouseGetX(Arg_GetInt32(args, 0)));
}
void F_WindowViewMouseGetY(ScriptValue& result, CInstance*, CInstance*, int, Args args) {
    result.SetReal(Window_ViewMouseGetY(Arg_GetInt32(args, 0)));
}
// Empty, as is F_WindowViewsMouseSet: the mouse can be read in view coordinates but not placed by
// them. F_WindowMouseSet and F_DisplayMouseSet do move it.
void F_WindowViewMouseSet(ScriptValue&, CInstance*, CInstance*, int, Args) {}
void F_WindowViewsMouseGetX(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(Window_ViewsMouseGetX());
}
void F_WindowViewsMouseGetY(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    result.SetReal(Window_ViewsMouseGetY());
}
void F_WindowViewsMouseSet(ScriptValue&, CInstance*, CInstance*, int, Args) {}

}  // namespace window_builtins
