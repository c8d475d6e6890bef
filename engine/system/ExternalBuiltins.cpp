// The external_* built-ins: defining, calling and freeing functions of native
// libraries at run time, all through the external function table.
#include <cstdint>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/system/DllCalls.h"

namespace {

// The refusal message in F_ExternalDefine spells this number out, so the two change together.
constexpr int kMaxArgs = 16;
// Types are compared with this value alone: in external_define1..4 a type of 7 is accepted and
// marked as not a string, just like 0.
constexpr int32_t kTypeString = 1;  // ty_string; ty_real is 0

// Defines the function and reports a failed definition; the result is the id
// or -1.
void Define(ScriptValue& result, const ScriptValue* args, int n, const bool* kinds, int32_t returnType) {
    const char* library = Arg_GetString(args, 0);
    const char* function = Arg_GetString(args, 1);
    // The short forms have no call type argument, so 0 is passed for it here; only external_define
    // lets the script choose one.
    const int32_t id = DLL_Define(library, function, 0, n, kinds, returnType == kTypeString);
    if (id < 0) Error_Report("Error defining an external function.", false);
    result.SetReal(id);
}

// (library, function name, call type, return type, n, n argument types)
void F_ExternalDefine(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Set before any check, so that each early return below hands the script a failed id.
    result.SetReal(-1.0);
    if (argc < 5) {
        Error_Report("Wrong number of arguments to external_define()", false);
        return;
    }
    const int32_t n = Arg_GetInt32(args, 4);
    // The sum is made in 64 bits because n comes from the script: 2147483647 + 5 would overflow an
    // int32_t. The count must match exactly, so n = 2 needs argc = 7.
    if (n < 0 || static_cast<int64_t>(argc) != static_cast<int64_t>(n) + 5) {
        Error_Report("Wrong number of arguments to external_define()", false);
        return;
    }
    // Must stay ahead of the loop below, which writes kinds[i] for every i under n.
    if (n > kMaxArgs) {
        Error_Report("DLL functions can have at most 16 arguments", false);
        return;
    }
    bool kinds[kMaxArgs] = {};
    for (int i = 0; i < n; ++i) {
        const int32_t type = Arg_GetInt32(args, 5 + i);
        // With n = 5 a single non-zero type refuses the whole definition before DLL_Define is
        // reached; with n = 4 all four may be strings.
        if (n > 4 && type != 0) {
            Error_Report("DLL functions with more than 4 arguments cannot have string arguments", false);
            return;
        }
        kinds[i] = type == kTypeString;
    }
    const int32_t callType = Arg_GetInt32(args, 2);
    // The limit on strings above covers arguments only: a function with 5 or more reals may still
    // return a string.
    const int32_t returnType = Arg_GetInt32(args, 3);
    const int32_t id = DLL_Define(Arg_GetString(args, 0), Arg_GetString(args, 1), callType, n, kinds,
                                  returnType == kTypeString);
    if (id < 0) Error_Report("Error defining an external function.", false);
    result.SetReal(id);
}

// external_define1..4: (library, function name, type 1 .. type K, return type)
template <int K>
void F_ExternalDefineTyped(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    // Counts the library, the name, K types and the return type, so external_define2 needs 5. Too
    // few gives -1 with no message, unlike external_define; extra ones are ignored.
    if (argc < K + 3) return;
    bool kinds[kMaxArgs] = {};
    for (int i = 0; i < K; ++i) kinds[i] = Arg_GetInt32(args, 2 + i) == kTypeString;
    // The return type comes last here, at index 4 for K = 2, whereas external_define has it at
    // index 3, ahead of the argument types.
    Define(result, args, K, kinds, Arg_GetInt32(args, 2 + K));
}

// external_define0 and external_define5..8: (library, function name, return type), K reals
template <int K>
void F_ExternalDefineReals(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(-1.0);
    if (argc < 3) return;
    // All false marks each of the K arguments as a real; with no types in the list, the return
    // type follows the name directly at index 2.
    const bool kinds[kMaxArgs] = {};
    Define(result, args, K, kinds, Arg_GetInt32(args, 2));
}

// external_call0..8: (id, K arguments)
template <int K>
void F_ExternalCallFixed(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < K + 1) {
        result.SetReal(0.0);
        return;
    }
    // K is passed on rather than argc - 1, so arguments beyond the K expected ones never reach the
    // library call.
    DLL_Call(Arg_GetInt32(args, 0), K, args + 1, result);
}

// (id, arguments ...)
void F_ExternalCall(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) {
        result.SetReal(0.0);
        return;
    }
    const int32_t id = Arg_GetInt32(args, 0);
    // A failed definition gives the script -1; calling with that id is answered here with -1
    // again, without reaching DLL_Call. The fixed forms have no such check and pass the id on.
    if (id < 0) {
        result.SetReal(-1.0);
        return;
    }
    DLL_Call(id, argc - 1, args + 1, result);
}

// Takes the library's name, not a function id, and leaves the result as the caller set it.
void F_ExternalFree(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    (void)result;
    if (argc < 1) return;
    DLL_Free(Arg_GetString(args, 0));
}

}  // namespace

// The template must fit the argument order behind each name: 1 to 4 carry argument types, 0 and 5
// to 8 do not. Swapping them would read the return type from the wrong index.
void Function_External_Init() {
    Function_Replace("external_define", F_ExternalDefine);
    Function_Replace("external_call", F_ExternalCall);
    Function_Replace("external_free", F_ExternalFree);
    Function_Replace("external_define0", F_ExternalDefineReals<0>);
    Function_Replace("external_define1", F_ExternalDefineTyped<1>);
    Function_Replace("external_define2", F_ExternalDefineTyped<2>);
    Function_Replace("external_define3", F_ExternalDefineTyped<3>);
    Function_Replace("external_define4", F_ExternalDefineTyped<4>);
    Function_Replace("external_define5", F_ExternalDefineReals<5>);
    Function_Replace("external_define6", F_ExternalDefineReals<6>);
    Function_Replace("external_define7", F_ExternalDefineReals<7>);
    Function_Replace("external_define8", F_ExternalDefineReals<8>);
    Function_Replace("external_call0", F_ExternalCallFixed<0>);
    Function_Replace("external_call1", F_ExternalCallFixed<1>);
    Function_Replace("external_call2", F_ExternalCallFixed<2>);
    Function_Replace("external_call3", F_ExternalCallFixed<3>);
    Function_Replace("external_call4", F_ExternalCallFixed<4>);
    Function_Replace("external_call5", F_ExternalCallFixed<5>);
    Function_Replace("external_call6", F_ExternalCallFixed<6>);
    Function_Replace("external_call7", F_ExternalCallFixed<7>);
    Function_Replace("external_call8", F_ExternalCallFixed<8>);
}
