#version 330 core
layout(std140) uniform VSConstants { mat4 tk_Matrices[5]; };
in vec3 in_POSITION0;
in vec4 in_COLOR0;
in vec2 in_TEXCOORD0;
out vec4 v_colour;
out vec2 v_uv;
void main() {
    gl_Position = vec4(in_POSITION0, 1.0) * tk_Matrices[4];
    v_colour = in_COLOR0;
    v_uv = in_TEXCOORD0;
}
