#version 330 core
// A frozen enemy: its picture turned pale and icy blue, the shape kept.
uniform sampler2D tk_BaseTexture;
in vec4 v_colour;
in vec2 v_uv;
out vec4 fragColour;
void main() {
    vec4 c = texture(tk_BaseTexture, v_uv) * v_colour;
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    vec3 ice = mix(vec3(grey), vec3(0.55, 0.8, 1.0), 0.6);
    fragColour = vec4(ice * 0.7 + 0.3, c.a);
}
