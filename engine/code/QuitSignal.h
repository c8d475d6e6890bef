// A quit signal (TERM, INT) as work on the game's own thread outside the run
// loop sees it: the signal's handler sets the flag at once, whatever that
// thread is doing, so a picture's decode reads it and gives up, and the run
// loop ends in order at its next pump.
#pragma once

#include <atomic>

static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");
inline std::atomic<bool> g_QuitSignalled{false};
