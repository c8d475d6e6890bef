// The script vertex buffer built-ins (vertex_*), registered after the
// buffer module's names.
#pragma once

void Function_VertexBuffer_Init();
