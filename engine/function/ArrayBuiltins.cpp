// Routines of ArrayBuiltins.h.
#include "engine/function/ArrayBuiltins.h"

namespace arraybuiltins {

BUILTIN_ARRAY(F_ArrayLength1D) {}
BUILTIN_ARRAY(F_ArrayLength2D) {}
BUILTIN_ARRAY(F_ArrayHeight2D) {}
BUILTIN_ARRAY(F_ArrayGet) {}
BUILTIN_ARRAY(F_ArraySet) {}
BUILTIN_ARRAY(F_ArraySetPre) {}
BUILTIN_ARRAY(F_ArraySetPost) {}
BUILTIN_ARRAY(F_ArrayGet2D) {}
BUILTIN_ARRAY(F_ArraySet2D) {}
BUILTIN_ARRAY(F_ArraySet2DPre) {}
BUILTIN_ARRAY(F_ArraySet2DPost) {}
BUILTIN_ARRAY(F_ArrayEquals) {}
BUILTIN_ARRAY(F_ArrayCreate) {}
BUILTIN_ARRAY(F_ArrayCopy) {}

}  // namespace arraybuiltins
