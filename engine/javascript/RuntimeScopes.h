// Scope guards the object runtime's routines share.
#pragma once

#include "engine/code/ScriptValue.h"
#include "engine/object/GarbageCollector.h"

namespace jsrt {

// Holds an object as the collector's current owner while values are copied into it.
class OwnerScope {
public:
    explicit OwnerScope(ZNObjectBase* object) { GC_PushOwner(object); }
    ~OwnerScope() { GC_PopOwner(); }
    OwnerScope(const OwnerScope&) = delete;
    OwnerScope& operator=(const OwnerScope&) = delete;
};

// An owned value released at scope end.
struct OwnedValue {
    ScriptValue v;
    OwnedValue() { v.InitUnset(); }
    ~OwnedValue() { v.Free(); }
    OwnedValue(const OwnedValue&) = delete;
    OwnedValue& operator=(const OwnedValue&) = delete;
    // Releases the content and hands back the raw storage for a writer.
    ScriptValue& Reset() {
        v.Free();
        v.InitUnset();
        return v;
    }
};

}  // namespace jsrt
