// The CD back-end of this platform: there is no CD audio device, so every
// command answers nothing (no disc is ever present).
#pragma once

#include "engine/sound/CdAudio.h"

const CdMediaBackend* NullCdDrive_Backend();
