// The data-file writer's bytecode assembler: text written in the listing's
// mnemonics becomes instruction words, with the link sites that the CODE,
// FUNC and VARI chunks need.
//
// One instruction a line; ';' starts a comment. A line may begin with labels
// ("loop:"). The mnemonic carries the type suffixes the listing shows: two for
// the stack operators (type 1 then type 2: "pop.v.i", "add.i.d", "conv.i.v"),
// one for the push, call, dup, ret, exit and popz forms ("push.d",
// "push.i.e", "dup.i"), none for branches, pushenv, popenv and break.
// Operands, by what the word carries:
//
//   push.d 1.5 / push.f 2 / push.i 7 / push.l -3 / push.b true
//   push.s "text"        a string constant (the game's string table)
//   push.ds "text"       a debugger string (the block's own string list)
//   push.v self.x        a variable: selector '.' name, "[]" after the name when
//   pop.v.v local.n[]    an array index is on the stack; the selector is self,
//                        other, all, noone, global, builtin, local, stack (from
//                        the stack) or a number (100000 and above: an instance
//                        id). "#123" instead of a name is a raw variable id with
//                        no VARI link; a leading '~' sets the flag-clearing bit.
//   push.e 5 / pop.e.v 5 an immediate in the word (type 15)
//   call.i show_message(2)   a function by name (a FUNC link) and the argument
//   call.i 100003(1)         count; a number is a raw function index
//   call.v 2             the function value on the stack, with 2 arguments
//   push.i.e 7, dup.i 1  the 16-bit immediate
//   set.d.d lt           comparison kind: lt le eq ne ge gt or a number
//   add.v.v 1            arithmetic, conv: a number sets the mode byte
//   b loop / bt 0x00000010   a label or a byte offset (not checked against
//                        instruction starts, so tests can build faulty blocks)
//   pushenv end value    the with-instance is a whole value on the stack
//   popenv break         the break form of popenv; "break" alone is 0xFFFF0000
//
// Directives: ".word 0x..." a raw word; ".line N" marks the next instruction
// as source line N; ".pos N" marks it as source position N (characters).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/datafile/GameDescription.h"

// A line mark: the code offset of an instruction and its source line (1 for
// the first) or its source position in characters (-1 when given by line).
struct AsmLineMark {
    uint32_t offset = 0;
    int32_t line = -1;
    int32_t position = -1;
};

// A place that a link chunk patches: the instruction's offset and the name.
struct AsmSite {
    uint32_t offset = 0;  // the instruction word; the operand follows it
    std::string name;
    // Variables: the instance selector as written (self -1, global -5, local
    // -7, ...; an instance id keeps its 100000), -1 for "stack".
    int32_t selector = -1;
};

struct AsmResult {
    std::vector<uint8_t> code;
    std::vector<AsmSite> functions;  // call.i by name (FUNC)
    std::vector<AsmSite> variables;  // variable operands by name (VARI)
    // String constants: offset of the operand word and the text. Without a
    // string table the operand holds the position in `strings`.
    std::vector<std::pair<uint32_t, std::string>> stringSites;
    std::vector<std::string> strings;       // distinct texts, in first-use order
    std::vector<std::string> debugStrings;  // ".ds" operands, in first-use order
    std::vector<AsmLineMark> lines;
    std::string error;  // "line N: ..." for the first problem
};

// Turns a text into the string table index that a ".s" operand holds (for
// instance DataWriter::Intern). Without it the index is the position in
// AsmResult::strings.
using AsmStringIndex = std::function<uint32_t(std::string_view)>;

// Assembles one block. False with result->error set; the rest of the result
// is then incomplete.
bool Bytecode_Assemble(std::string_view text, AsmResult* result, const AsmStringIndex& strings = nullptr);

// Adds an assembled block to the link description as a CODE entry named
// `name`: its words, its string constants (patched with their string table
// index when the file is written) and its FUNC and VARI sites, merged by name
// into the description's lists. A variable's record follows its selector:
// local (and the local chain) names a local of this entry, numbered in order
// of first use, which also goes into the code-locals table; a built-in
// variable's name is looked up by name at load; global names a global slot
// and every other selector an instance slot, one per name and kind across
// all entries. The entry's local count and the description's variable counts
// grow to hold the slots. With a source text the entry also keeps it and its
// line marks as positions in it, for the debug side file.
void Bytecode_AddEntry(BytecodeLinkDesc* link, const std::string& name, const AsmResult& code,
                       uint16_t localsCount = 0, uint16_t argCount = 0,
                       const std::optional<std::string>& source = std::nullopt);

// Assembles `text` and adds it as above. False with *error set ("<name>: line N: ...").
bool Bytecode_AssembleEntry(BytecodeLinkDesc* link, const std::string& name, std::string_view text,
                            std::string* error, uint16_t localsCount = 0, uint16_t argCount = 0,
                            const std::optional<std::string>& source = std::nullopt);

// Rewrites an assembled block into the older opcode numbering of data files
// of format 14 and below (the loader translates it back word by word). False
// with *error for words that numbering cannot hold: push.l, push.g, push.b,
// push.i, popz and comparison kinds other than 1 to 6. The block is then unchanged.
bool Bytecode_ToOldNumbering(std::vector<uint8_t>* code, std::string* error);
