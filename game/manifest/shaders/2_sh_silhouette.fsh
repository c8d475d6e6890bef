#version 330 core
// An entry not yet known: only the shape shows, filled black.
uniform sampler2D tk_BaseTexture;
in vec4 v_colour;
in vec2 v_uv;
out vec4 fragColour;
void main() {
    float a = texture(tk_BaseTexture, v_uv).a;
    fragColour = vec4(0.0, 0.0, 0.0, a * v_colour.a);
}
