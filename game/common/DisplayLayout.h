// What a display-mode option makes of the display and the view: the scale of
// the 480 x 270 picture, fullscreen or a centred window, the GUI layer and
// where the picture sits. Kept apart so the arithmetic can be checked for any
// display.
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

}  // namespace display_layout
