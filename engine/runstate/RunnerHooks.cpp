// The hook tables of the run loop and the room transitions.
#include "engine/runstate/RunnerHooks.h"

#include <utility>

#include "engine/draw/FrameDraw.h"

namespace {

// Holds the installed callbacks in file-level slots; each setter swaps in a new value and returns
// the old one, so a caller can put it back later.
BufferedLoadHook g_bufferedLoad = nullptr;
TransitionHooks g_transitionHooks;
FrameDrawHook g_drawHook = nullptr;

}  // namespace

BufferedLoadHook Runner_SetBufferedLoadHook(BufferedLoadHook hook) {
    return std::exchange(g_bufferedLoad, hook);
}
BufferedLoadHook Runner_BufferedLoadHook() { return g_bufferedLoad; }

// Replaces all four hooks at once: a member left null in the argument clears that hook.
TransitionHooks Runner_SetTransitionHooks(const TransitionHooks& hooks) {
    return std::exchange(g_transitionHooks, hooks);
}

// Refers to the live table, so a later install shows through a reference already held.
const TransitionHooks& Runner_TransitionHooks() { return g_transitionHooks; }

// Shares its slot with Runner_SetTransitionHooks, so whichever is called last wins; the other
// three hooks stay.
QueuedLoadHook Runner_SetQueuedLoadHook(QueuedLoadHook hook) {
    QueuedLoadHook old = g_transitionHooks.loadQueuedGame;
    g_transitionHooks.loadQueuedGame = hook;
    return old;
}

FrameDrawHook Runner_SetDrawHook(FrameDrawHook hook) {
    return std::exchange(g_drawHook, hook);
}

void Runner_DrawFrame() {
    // An installed hook replaces the default draw; calling Runner_DrawFrame from inside it would
    // recurse.
    if (g_drawHook) {
        g_drawHook();
        return;
    }
    Graphics_DrawFrame();
}
