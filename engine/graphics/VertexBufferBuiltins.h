// The script vertex buffer built-ins (vertex_*), registered after the
// buffer module's names.
#pragma once

void Function_VertexBuffer_Init();

// Installs the checked element writers, vertex_submit and vertex_freeze
// (checks on, as at start) or their fast forms that only append and draw
// (release mode). Registration uses the set chosen last.
void VertexBuffer_SelectWriters(bool checks);
