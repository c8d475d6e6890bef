// What the cameras take from the runner: running their scripts and the
// global instance they run as while the collector is on.
#pragma once

// Installs the runner's camera services (each start-up pass).
void Runner_InstallCameraServices();
