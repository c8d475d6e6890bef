#version 330 core
// Glow and hit flash: every drawn pixel becomes the draw colour at full
// strength, so a white draw flashes the shape white.
uniform sampler2D tk_BaseTexture;
in vec4 v_colour;
in vec2 v_uv;
out vec4 fragColour;
void main() {
    float a = texture(tk_BaseTexture, v_uv).a;
    fragColour = vec4(v_colour.rgb, a * v_colour.a);
}
