// The shader module's built-ins (shader_*, texture_set_stage, the texel
// sizes) and, after them, the vertex format built-ins.
#pragma once

// Registers the shader names, then the vertex format names.
void Function_Shader_Init();
// The vertex format block (VertexFormatBuiltins.cpp).
void ShaderRows_VertexFormats();
