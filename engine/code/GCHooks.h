// Calls from the value runtime up into the object model and its collector,
// which live in a higher module and install their routines at start-up.
// Until they do: the write barrier does nothing, there is no current owner,
// and no object is a function object.
#pragma once

class ZNObjectBase;

using GCWriteBarrierHook = void (*)(ZNObjectBase* container, ZNObjectBase* stored);
using GCCurrentOwnerHook = ZNObjectBase* (*)();
using JSIsFunctionObjectHook = bool (*)(const ZNObjectBase* object);

// Records that container now references stored (every store of an object value).
void GC_WriteBarrier(ZNObjectBase* container, ZNObjectBase* stored);
// The object currently being written into, or null.
ZNObjectBase* GC_CurrentOwner();
// True when the object is a function object (names its values "method").
bool JS_IsFunctionObject(const ZNObjectBase* object);

// Each setter installs a routine (null restores the default) and returns the previous one.
GCWriteBarrierHook GCHooks_SetWriteBarrier(GCWriteBarrierHook hook);
GCCurrentOwnerHook GCHooks_SetCurrentOwner(GCCurrentOwnerHook hook);
JSIsFunctionObjectHook GCHooks_SetIsFunctionObject(JSIsFunctionObjectHook hook);
