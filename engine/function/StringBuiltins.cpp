// Routines of StringBuiltins.h.
#include "engine/function/StringBuiltins.h"

namespace stringbuiltins {

BUILTIN_STRING(F_String) {}
BUILTIN_STRING(F_StringFormat) {}
BUILTIN_STRING(F_Chr) {}
BUILTIN_STRING(F_AnsiChar) {}
BUILTIN_STRING(F_Ord) {}
BUILTIN_STRING(F_StringLength) {}
BUILTIN_STRING(F_StringPos) {}
BUILTIN_STRING(F_StringCopy) {}
BUILTIN_STRING(F_StringCharAt) {}
BUILTIN_STRING(F_StringOrdAt) {}
BUILTIN_STRING(F_StringByteLength) {}
BUILTIN_STRING(F_StringByteAt) {}
BUILTIN_STRING(F_StringSetByteAt) {}
BUILTIN_STRING(F_StringDelete) {}
BUILTIN_STRING(F_StringInsert) {}
BUILTIN_STRING(F_StringLower) {}
BUILTIN_STRING(F_StringUpper) {}
BUILTIN_STRING(F_StringRepeat) {}
BUILTIN_STRING(F_StringLetters) {}
BUILTIN_STRING(F_StringDigits) {}
BUILTIN_STRING(F_StringLettersDigits) {}
BUILTIN_STRING(F_StringReplace) {}
BUILTIN_STRING(F_StringReplaceAll) {}
BUILTIN_STRING(F_StringCount) {}
BUILTIN_STRING(F_StringHashToNewline) {}

}  // namespace stringbuiltins
