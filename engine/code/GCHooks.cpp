// Default hooks into the object model, replaced when it starts.
#include "engine/code/GCHooks.h"

#include <utility>

namespace {

void NoBarrier(ZNObjectBase*, ZNObjectBase*) {}
ZNObjectBase* NoOwner() { return nullptr; }
bool NotAFunction(const ZNObjectBase*) { return false; }

GCWriteBarrierHook g_writeBarrier = NoBarrier;
GCCurrentOwnerHook g_currentOwner = NoOwner;
JSIsFunctionObjectHook g_isFunctionObject = NotAFunction;

}  // namespace

void GC_WriteBarrier(ZNObjectBase* container, ZNObjectBase* stored) { g_writeBarrier(container, stored); }
// The answer comes from whichever routine is installed at the moment of the call, so a swap takes
// effect at once.
ZNObjectBase* GC_CurrentOwner() { return g_currentOwner(); }
bool JS_IsFunctionObject(const ZNObjectBase* object) { return g_isFunctionObject(object); }

GCWriteBarrierHook GCHooks_SetWriteBarrier(GCWriteBarrierHook hook) {
    return std::exchange(g_writeBarrier, hook ? hook : NoBarrier);
}

GCCurrentOwnerHook GCHooks_SetCurrentOwner(GCCurrentOwnerHook hook) {
    return std::exchange(g_currentOwner, hook ? hook : NoOwner);
}

JSIsFunctionObjectHook GCHooks_SetIsFunctionObject(JSIsFunctionObjectHook hook) {
    return std::exchange(g_isFunctionObject, hook ? hook : NotAFunction);
}
