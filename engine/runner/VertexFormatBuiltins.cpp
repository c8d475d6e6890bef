// The vertex_format_* built-ins.
#include "engine/runner/ShaderBuiltins.h"

#include "engine/code/BuiltinTable.h"

void ShaderRows_VertexFormats() {}
