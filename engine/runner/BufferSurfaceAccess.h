// How binary buffers reach surface pixels (buffer_get_surface /
// buffer_set_surface): the buffer module sits below graphics, so the runner
// installs the access at start-up.
#pragma once

// Installs the access; Remove takes it out again (shut-down, tests).
void Runner_InstallBufferSurfaceAccess();
void Runner_RemoveBufferSurfaceAccess();
