// Default hooks into the object model, replaced when it starts.
#include "engine/code/GCHooks.h"

namespace {

void NoBarrier(ZNObjectBase*, ZNObjectBase*) {}
ZNObjectBase* NoOwner() { return nullptr; }
bool NotAFunction(const ZNObjectBase*) { return false; }

GCWriteBarrierHook g_writeBarrier = NoBarrier;
GCCurrentOwnerHook g_currentOwner = NoOwner;
JSIsFunctionObjectHook g_isFunctionObject = NotAFunction;

}  // namespace

void GC_WriteBarrier(ZNObjectBase* container, ZNObjectBase* stored) { g_writeBarrier(container, stored); }
ZNObjectBase* GC_CurrentOwner() { return g_currentOwner(); }
bool JS_IsFunctionObject(const ZNObjectBase* object) { return g_isFunctionObject(object); }

GCWriteBarrierHook GCHooks_SetWriteBarrier(GCWriteBarrierHook hook) {
    GCWriteBarrierHook old = g_writeBarrier;
    g_writeBarrier = hook ? hook : NoBarrier;
    return old;
}

GCCurrentOwnerHook GCHooks_SetCurrentOwner(GCCurrentOwnerHook hook) {
    GCCurrentOwnerHook old = g_currentOwner;
    g_currentOwner = hook ? hook : NoOwner;
    return old;
}

JSIsFunctionObjectHook GCHooks_SetIsFunctionObject(JSIsFunctionObjectHook hook) {
    JSIsFunctionObjectHook old = g_isFunctionObject;
    g_isFunctionObject = hook ? hook : NotAFunction;
    return old;
}
