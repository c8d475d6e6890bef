// The shader built-ins and the module's registrar.
#include "engine/runner/ShaderBuiltins.h"

#include "engine/code/BuiltinTable.h"

void Function_Shader_Init() { ShaderRows_VertexFormats(); }
