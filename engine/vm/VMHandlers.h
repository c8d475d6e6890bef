// Every handler routine of the interpreter, by slot (VM_HandlerTable), plus
// the fast forms the pre-decoded arrays use and the break instruction.
#pragma once

#include "engine/vm/VMState.h"

#define VM_HANDLER(name) uint8_t* name(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame)

VM_HANDLER(DoPush);         // 0: push, pushv
VM_HANDLER(DoPushLocal);    // 1: push.l
VM_HANDLER(DoPushGlobal);   // 2: push.g
VM_HANDLER(DoPushBuiltin);  // 3: push.b
VM_HANDLER(DoPushI);        // 4: push.i
VM_HANDLER(Pop);            // 5: pop, popv
VM_HANDLER(DoDup);          // 6
VM_HANDLER(DoConv);         // 7
VM_HANDLER(DoMul);          // 8
VM_HANDLER(DoDiv);          // 9
VM_HANDLER(DoRem);          // 10
VM_HANDLER(DoMod);          // 11
VM_HANDLER(DoAdd);          // 12
VM_HANDLER(DoSub);          // 13
VM_HANDLER(DoAnd);          // 14
VM_HANDLER(DoOr);           // 15
VM_HANDLER(DoXor);          // 16
VM_HANDLER(DoNeg);          // 17
VM_HANDLER(DoNot);          // 18
VM_HANDLER(DoShl);          // 19
VM_HANDLER(DoShr);          // 20
VM_HANDLER(DoSet);          // 21
VM_HANDLER(DoBranch);       // 22: b
VM_HANDLER(DoBranchTrue);   // 23: bt
VM_HANDLER(DoBranchFalse);  // 24: bf
VM_HANDLER(DoCall);         // 25
VM_HANDLER(DoPushEnv);      // 26
VM_HANDLER(DoPopEnv);       // 27
VM_HANDLER(DoRet);          // 28
VM_HANDLER(DoExit);         // 29
VM_HANDLER(DoPopNull);      // 30, 31 (popz, break)

// Pre-decoded fast forms.
VM_HANDLER(DoConvIntToValue);   // conv.i.v mode 0
VM_HANDLER(DoPopLocalValue);    // pop.v.v into a local (selector -7)
VM_HANDLER(DoCallBuiltinFast);  // call.i of a built-in
VM_HANDLER(DoCallScriptFast);   // call.i of a script (not 499999)

// The break instruction (opcode 0xFF): breakpoints, stops, the array-index check.
VM_HANDLER(VM_Break);

// with-blocks: frees the instance arrays of the frame's with records that lie
// below `below` on its stack (ret and exit pass the frame base; the end of an
// activation passes the block end). VM_WithBlockCount: arrays open (tests).
void VM_ReleaseWithBlocks(VMFrame* frame, const uint8_t* below);
int32_t VM_WithBlockCount();
