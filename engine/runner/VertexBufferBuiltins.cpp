// The vertex_* built-ins.
#include "engine/runner/VertexBufferBuiltins.h"

#include "engine/code/BuiltinTable.h"

void Function_VertexBuffer_Init() {}
