// A quit signal (TERM, INT) as work on the game's own thread outside the run
// loop sees it: the signal's handler sets the flag at once, whatever that
// thread is doing, so a picture's decode reads it and gives up, and the run
// loop ends in order at its next pump.
#pragma once

#include <atomic>

static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");
inline std::atomic<bool> g_QuitSignalled{false};

// A quit asked of the game's thread in its own ways, which a decode there
// looks for between its steps beside the flag: a close of the game's window
// waiting in its messages (looked at, not taken), or the game's end asked
// (game_end). The runner installs it; null: none. Game's thread only.
using QuitAskedProbe = bool (*)();
inline std::atomic<QuitAskedProbe> g_QuitAskedProbe{nullptr};
