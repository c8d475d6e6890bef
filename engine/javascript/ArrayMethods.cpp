// Array.prototype's methods.
#include "engine/javascript/Arrays.h"

#define JS_ARRAY_STUB(name)                                                                                       \
    void JS_Array_##name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) { \
        (void)result;                                                                                           \
        (void)self;                                                                                             \
        (void)other;                                                                                            \
        (void)argc;                                                                                             \
        (void)args;                                                                                             \
    }
JS_ARRAY_STUB(toString)
JS_ARRAY_STUB(toLocaleString)
JS_ARRAY_STUB(concat)
JS_ARRAY_STUB(join)
JS_ARRAY_STUB(pop)
JS_ARRAY_STUB(push)
JS_ARRAY_STUB(reverse)
JS_ARRAY_STUB(shift)
JS_ARRAY_STUB(slice)
JS_ARRAY_STUB(sort)
JS_ARRAY_STUB(splice)
JS_ARRAY_STUB(unshift)
JS_ARRAY_STUB(indexOf)
JS_ARRAY_STUB(lastIndexOf)
JS_ARRAY_STUB(every)
JS_ARRAY_STUB(some)
JS_ARRAY_STUB(forEach)
JS_ARRAY_STUB(map)
JS_ARRAY_STUB(filter)
JS_ARRAY_STUB(reduce)
JS_ARRAY_STUB(reduceRight)
#undef JS_ARRAY_STUB
