// What the cameras take from the runner (running their scripts, the global
// instance they run as while the collector is on) and what the runner takes
// from them (the view rectangles the view boundary events test).
#pragma once

// Installs the runner's camera services (each start-up pass).
void Runner_InstallCameraServices();
