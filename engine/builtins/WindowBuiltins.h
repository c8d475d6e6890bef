// The display_* and window_* built-ins: display size, depth, frequency and
// mode changes, the display reset request, the system cursor, frame pacing
// settings (sleep margin, timing method), the fixed answers of this platform,
// and the window operations of WindowState.h. Function_Graphics_Init
// registers them.
#pragma once

#include "engine/code/BuiltinTable.h"

namespace window_builtins {

// Declares a handler with the shared built-in signature. The definitions leave out the names of
// parameters they do not use, which does not affect the match, but the types must agree or the
// declared function stays undefined at link time.
#define WINDOW_BUILTIN(name) void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

// Display
WINDOW_BUILTIN(F_DisplayGetWidth);
WINDOW_BUILTIN(F_DisplayGetHeight);
WINDOW_BUILTIN(F_DisplayGetColourDepth);
WINDOW_BUILTIN(F_DisplayGetFrequency);
WINDOW_BUILTIN(F_DisplayGetOrientation);
// The four mode setters, from here to F_DisplaySetAll, reset the display straight away if there is
// a device. F_DisplayReset only requests a reset for later, and F_DisplayTestAll causes none.
WINDOW_BUILTIN(F_DisplaySetSize);
WINDOW_BUILTIN(F_DisplaySetColourDepth);
WINDOW_BUILTIN(F_DisplaySetFrequency);
WINDOW_BUILTIN(F_DisplaySetAll);
WINDOW_BUILTIN(F_DisplayTestAll);
WINDOW_BUILTIN(F_DisplayReset);
WINDOW_BUILTIN(F_DisplayMouseGetX);
WINDOW_BUILTIN(F_DisplayMouseGetY);
WINDOW_BUILTIN(F_DisplayMouseSet);
// These five are placeholders that answer 0, setters included.
WINDOW_BUILTIN(F_DisplayGetWindowsVertexBufferMethod);
WINDOW_BUILTIN(F_DisplayGetWindowsAlternateSync);
WINDOW_BUILTIN(F_DisplaySetWindowsVertexBufferMethod);
WINDOW_BUILTIN(F_DisplaySetWindowsAlternateSync);
WINDOW_BUILTIN(F_DisplaySetUiVisibility);
WINDOW_BUILTIN(F_DisplaySetTimingMethod);
WINDOW_BUILTIN(F_DisplayGetTimingMethod);
WINDOW_BUILTIN(F_DisplaySetSleepMargin);
WINDOW_BUILTIN(F_DisplayGetSleepMargin);

// Window
WINDOW_BUILTIN(F_WindowSetVisible);
WINDOW_BUILTIN(F_WindowGetVisible);
WINDOW_BUILTIN(F_WindowSetFullscreen);
WINDOW_BUILTIN(F_WindowGetFullscreen);
WINDOW_BUILTIN(F_WindowSetShowBorder);
WINDOW_BUILTIN(F_WindowGetShowBorder);
WINDOW_BUILTIN(F_WindowSetShowIcons);
WINDOW_BUILTIN(F_WindowGetShowIcons);
WINDOW_BUILTIN(F_WindowSetStayOnTop);
WINDOW_BUILTIN(F_WindowGetStayOnTop);
WINDOW_BUILTIN(F_WindowSetSizeable);
WINDOW_BUILTIN(F_WindowGetSizeable);
WINDOW_BUILTIN(F_WindowSetCaption);
WINDOW_BUILTIN(F_WindowGetCaption);
WINDOW_BUILTIN(F_WindowSetCursor);
WINDOW_BUILTIN(F_WindowGetCursor);
WINDOW_BUILTIN(F_WindowSetColour);
WINDOW_BUILTIN(F_WindowGetColour);
WINDOW_BUILTIN(F_WindowSetMinWidth);
WINDOW_BUILTIN(F_WindowSetMaxWidth);
WINDOW_BUILTIN(F_WindowSetMinHeight);
WINDOW_BUILTIN(F_WindowSetMaxHeight);
WINDOW_BUILTIN(F_WindowSetPosition);
WINDOW_BUILTIN(F_WindowSetSize);
WINDOW_BUILTIN(F_WindowSetRectangle);
WINDOW_BUILTIN(F_WindowCenter);
// An empty handler, like the two view mouse setters below; the names exist so that scripts using
// them still run.
WINDOW_BUILTIN(F_WindowDefault);
WINDOW_BUILTIN(F_WindowGetX);
WINDOW_BUILTIN(F_WindowGetY);
WINDOW_BUILTIN(F_WindowGetWidth);
WINDOW_BUILTIN(F_WindowGetHeight);
// The one handler in this group that builds an array result; it also releases the buffer it gets
// from the display code.
WINDOW_BUILTIN(F_WindowGetVisibleRects);
WINDOW_BUILTIN(F_WindowMouseGetX);
WINDOW_BUILTIN(F_WindowMouseGetY);
WINDOW_BUILTIN(F_WindowMouseSet);
WINDOW_BUILTIN(F_WindowViewMouseGetX);
WINDOW_BUILTIN(F_WindowViewMouseGetY);
WINDOW_BUILTIN(F_WindowViewMouseSet);
WINDOW_BUILTIN(F_WindowViewsMouseGetX);
WINDOW_BUILTIN(F_WindowViewsMouseGetY);
WINDOW_BUILTIN(F_WindowViewsMouseSet);

#undef WINDOW_BUILTIN

}  // namespace window_builtins
