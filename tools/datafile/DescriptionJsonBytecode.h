// The "bytecode" section of a JSON game description: code entries written as
// assembler text (BytecodeAssembler.h), for games delivered as bytecode.
//
//   "bytecode": {
//     "globalCount": 0, "instanceCount": 0, "localCount": 0,   (VARI sizes)
//     "entries": [
//       {"name": "code_a", "locals": 1, "args": 0,
//        "asm": "push.i.e 1\npopz.i"  or  ["push.i.e 1", "popz.i"],
//        "source": "x = 1",                  (optional, for the side file)
//        "parent": "code_file"}              (optional: a child function whose
//                                             words lie in that top-level
//                                             entry's block)
//     ]
//   }
//
// FUNC and VARI records come from the names the code uses, VARI's by
// selector (locals, built-ins, globals, instance variables: Bytecode_AddEntry),
// and so does the code-locals table. The counts given are raised where the
// code needs more slots, "locals" likewise to the entry's named locals. With
// a header of format 14 or below the words are stored in the older opcode
// numbering. Entries with a "source" (or line marks) go into the debug side
// file beside the data file.
#pragma once

// Registers the section with the description reader.
void DescriptionJsonBytecode_Register();
void DescriptionJsonBytecode_Unregister();
