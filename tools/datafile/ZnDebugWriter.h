// The debug side file that sits beside a bytecode game (same name, extension
// ".zndebug"): a "FORM" container with three tables, each a u32 count and
// count u32 offsets from the side file's first byte (0 for an absent entry):
//
//   DBGI  per code entry: its line table, a u32 count of words and the words,
//         pairs {code offset, source position in characters} by ascending offset
//   SCPT  per code entry: a word that holds the offset of its source text
//   INST  per placed instance, in room order: its name
//
// Texts are stored as the data file stores strings: a u32 byte length, the
// bytes and a zero byte; offsets point at the first byte of the text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/datafile/BytecodeAssembler.h"

struct ZnDebugLine {
    int32_t codeOffset = 0;
    int32_t sourcePos = 0;
};

struct ZnDebugCode {
    std::optional<std::vector<ZnDebugLine>> lines;  // no table when absent
    std::optional<std::string> source;              // no source text when absent
};

struct ZnDebugDesc {
    std::vector<ZnDebugCode> code;     // by code index
    std::vector<std::string> instances;  // instance names by running number
};

// Builds the side file. False with *error set when a line table is not in
// ascending order of code offset or a position is negative.
bool ZnDebug_Write(const ZnDebugDesc& desc, std::vector<uint8_t>* out, std::string* error);
bool ZnDebug_WriteFile(const ZnDebugDesc& desc, const std::string& path, std::string* error);

// The line table of an assembled block: line marks given by line number take
// the position of that line's first character in `source` (a line past the
// end takes the end of the text). Marks at the same offset keep the last.
std::vector<ZnDebugLine> ZnDebug_LinesFromMarks(const std::vector<AsmLineMark>& marks, std::string_view source);

// A code entry from an assembled block and its source text.
ZnDebugCode ZnDebug_CodeFromAsm(const AsmResult& code, const std::string& source);

// The side file of a link description: code index i is CODE entry i; entries
// without a source text or line table have none. HasDebugInfo tells whether
// any entry carries either.
ZnDebugDesc ZnDebug_FromBytecode(const BytecodeLinkDesc& link);
bool ZnDebug_HasDebugInfo(const BytecodeLinkDesc& link);
// The side file's path for a game file: everything from the last '.' of the
// file name replaced by ".zndebug"; empty when the name has no '.' (the
// runner then looks for no side file).
std::string ZnDebug_PathFor(const std::string& gamePath);
