// The JSON block of the file module: json_decode and json_encode, whose
// conversions live with the data structures.
#include "engine/builtins/FileBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/function/JsonConvert.h"

void FileRows_Json() {
    static const BuiltinRow kJsonRows[] = {
        {"json_decode", F_JsonDecode, 1},
        {"json_encode", F_JsonEncode, 1},
    };
    Function_AddRows(kJsonRows);
}
