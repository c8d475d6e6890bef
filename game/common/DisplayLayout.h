// What a display-mode option makes of the display and the view: the scale of
// the 480 x 270 picture, fullscreen or a centred window, the GUI layer and
// where the picture sits; and the picture fitted to a window the option did
// not size. Kept apart so the arithmetic can be checked for any display.
#pragma once

namespace display_layout {

struct DisplayLayout {
    bool known = false;  // a display value the option names (0 to 5)
    bool fullscreen = false;
    double wscale = 1;
    double guiWidth = 0, guiHeight = 0;                        // display_set_gui_size
    double guiScaleX = 1, guiScaleY = 1, guiX = 0, guiY = 0;   // display_set_gui_maximise
    double windowWidth = 0, windowHeight = 0;                  // window_set_size (window modes)
    double windowX = 0, windowY = 0;                           // window_set_position (window modes)
    double offsetX = 0, offsetY = 0;                           // display_offset_x, display_offset_y
};

// Display dw x dh, view vw x vh, display value 0 to 5 (0 fitted fullscreen,
// 1 whole-number fullscreen, 2-4 window at scale 1-3, 5 the largest window).
// A scale of 0 (a display under 480 x 270, or none) is taken as 1.
DisplayLayout ComputeDisplayLayout(double dw, double dh, double vw, double vh, double value);

// The picture on the window as it is, w x h, fullscreen or not: the layout of
// display value `value` on the dw x dh display while the window is just as
// that value sets it; otherwise (Alt+Enter, a resize by the user or the
// window manager) fitted to the window as value 0 fits it to a display of
// w x h, or at value 1's whole-number scale in fullscreen with value 1
// chosen. `fullscreen` is the window's state. Only the scale, the GUI and the
// offsets are for the caller to apply: the window is left as it is.
DisplayLayout PictureForWindow(double dw, double dh, double vw, double vh, double value, double w, double h,
                               bool fullscreen);

}  // namespace display_layout
