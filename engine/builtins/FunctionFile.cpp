// The file module's registrar. The blocks come in the module's own order;
// a block whose routines are not built yet adds nothing.
#include "engine/builtins/FileBuiltins.h"
#include "engine/builtins/FileTextBuiltins.h"

void Function_File_Init() {
    FileTables_Empty();
    FileRows_TextBinary();
    FileRows_Ini();
    FileRows_Json();
    FileRows_Http();
    FileRows_System();
}
