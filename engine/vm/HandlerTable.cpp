// The interpreter's 32 instruction handlers, in the order of their opcodes.
#include "engine/vm/VMHandlers.h"

VMHandler VM_HandlerTable[32] = {
    DoPush, DoPushLocal, DoPushGlobal, DoPushBuiltin, DoPushI, Pop,          DoDup,        DoConv,
    DoMul,  DoDiv,       DoRem,        DoMod,         DoAdd,   DoSub,        DoAnd,        DoOr,
    DoXor,  DoNeg,       DoNot,        DoShl,         DoShr,   DoSet,        DoBranch,     DoBranchTrue,
    DoBranchFalse, DoCall, DoPushEnv,  DoPopEnv,      DoRet,   DoExit,       DoPopNull,    DoPopNull,
};
