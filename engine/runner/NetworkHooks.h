// The network module's places in the frame (Network_Poll, right after the
// Begin Step events) and at shut-down (Network_DestroyAll).
#pragma once

#include "engine/net/Network.h"
