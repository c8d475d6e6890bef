// What the frame draw reads of the runner: sprites, scripts, the window, the
// mouse and the frame counter; and the draw hook that runs the frame draw.
#pragma once

// Installs the runner's draw services, the view hooks of cameras and surface
// targets, the application surface's one copy in the run defaults, and the
// frame draw as the frame's draw; false takes them away.
void Runner_InstallFrameDraw(bool on);
