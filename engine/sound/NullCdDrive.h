// The CD back-end of this platform: there is no CD audio device, so every
// command answers nothing (no disc is ever present). It lives beside the CD
// audio layer rather than among the host's back-ends because there is no
// platform interface for it to stand in for: the legacy sound start-up
// installs it itself.
#pragma once

#include "engine/sound/CdAudio.h"

const CdMediaBackend* NullCdDrive_Backend();
