// The 3D-mode switch, the light table and the lights' script records.
#include "engine/graphics/Lights.h"

#include <cmath>

#include "engine/graphics/Batch.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/StateManager.h"

namespace {

// Keeps the legacy lights, the ambient colour and the 3D-mode switch. A light setter checks the
// index, writes the light into both the script record and the light table, then marks the light
// state dirty through Lights_Changed(). The two copies differ for a directional light: the table
// holds the direction the light shines along, the record its negation. GR_3D_Enable stands apart,
// as it works on gpuState and the render flags and leaves the light table alone.
LightTable MakeLights() {
    LightTable t{};
    t.lighting = 0;
    t.ambient = 0xFFFFFFFFu;
    for (float& c : t.ambientColour) c = 1.0f;
    return t;
}

LightTable g_lights = MakeLights();
LightRecord g_records[kLightCount] = {};

// Bytes 0, 1 and 2 of the colour / 255, alpha 1.
void ColourOf(uint32_t colour, float out[4]) {
    // Red is the lowest byte: 0x0080FF gives r = 255 / 255 = 1, g = 128 / 255 = 0.502 and b = 0.
    out[0] = static_cast<float>(colour & 0xFFu) / 255.0f;
    out[1] = static_cast<float>((colour >> 8) & 0xFFu) / 255.0f;
    out[2] = static_cast<float>((colour >> 16) & 0xFFu) / 255.0f;
    out[3] = 1.0f;
}

void Set4(float out[4], float x, float y, float z, float w) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

}  // namespace

LightTable& Graphics_Lights() { return g_lights; }

void Lights_Reset() {
    // Both copies are reset together so that they cannot disagree. The 3D mode in gpuState stays
    // as it is.
    g_lights = MakeLights();
    for (LightRecord& r : g_records) r = LightRecord{};
    StateManager_MarkDirty(kSMDirty_Lights);
}

void Lights_Changed() { StateManager_MarkDirty(kSMDirty_Lights); }

const LightRecord* Lights_GetRecord(int32_t index) { return Lights_IndexValid(index) ? &g_records[index] : nullptr; }

bool GR_3D_SetLightDirection(int32_t index, float dx, float dy, float dz, uint32_t colour) {
    if (!Lights_IndexValid(index)) return false;
    float n[3] = {dx, dy, dz};
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length != 0.0f)  // a zero direction stays zero instead of becoming NaNs
        for (float& v : n) v /= length;

    LightRecord& r = g_records[index];
    // The enabled flag is not written here, so redefining a light that is on keeps it on, and a
    // fresh one stays off until GR_3D_EnableLight.
    r.type = 0.0f;
    // Subtracting from zero keeps a zero component +0 for scripts that print it.
    Set4(r.direction, 0.0f - n[0], 0.0f - n[1], 0.0f - n[2], 1.0f);
    Set4(r.positionRange, 0.0f, 0.0f, 0.0f, 0.0f);
    ColourOf(colour, r.colour);

    g_lights.kind[index] = 0;
    // For a direction of (0, 0, -2) the table gets (0, 0, -1) and the record (0, 0, 1).
    Set4(g_lights.direction[index], n[0], n[1], n[2], 1.0f);
    Set4(g_lights.position[index], 0.0f, 0.0f, 0.0f, 0.0f);
    ColourOf(colour, g_lights.colour[index]);
    Lights_Changed();
    return true;
}

bool GR_3D_SetLightPoint(int32_t index, float x, float y, float z, float range, uint32_t colour) {
    if (!Lights_IndexValid(index)) return false;
    LightRecord& r = g_records[index];
    r.type = 1.0f;
    Set4(r.direction, 0.0f, 0.0f, 0.0f, 0.0f);
    Set4(r.positionRange, x, y, z, range);
    ColourOf(colour, r.colour);

    g_lights.kind[index] = 1;
    Set4(g_lights.direction[index], 0.0f, 0.0f, 0.0f, 0.0f);
    Set4(g_lights.position[index], x, y, z, range);
    ColourOf(colour, g_lights.colour[index]);
    Lights_Changed();
    return true;
}

bool GR_3D_EnableLight(int32_t index, bool on) {
    if (!Lights_IndexValid(index)) return false;
    g_records[index].enabled = on ? 1.0f : 0.0f;
    g_lights.enable[index] = on ? 1.0f : 0.0f;
    Lights_Changed();
    return true;
}

void GR_3D_SetAmbient(uint32_t colour) {
    g_lights.ambient = colour;
    ColourOf(colour, g_lights.ambientColour);
    Lights_Changed();
}

uint32_t GR_3D_GetAmbient() { return g_lights.ambient; }

void GR_3D_SetLighting(bool on) {
    g_lights.lighting = on ? 1 : 0;
    D3D_SetLighting(on);
    Lights_Changed();
}

bool GR_3D_GetLighting() { return g_lights.lighting != 0; }

void GR_3D_Enable(bool on) {
    const uint8_t wanted = on ? 1 : 0;
    // Leaving early spares a flush, which would split the batch for nothing.
    if (gpuState.legacy.mode3D == wanted) return;
    Batch_Flush();  // what is queued was meant for the other mode
    gpuState.legacy.mode3D = wanted;
    D3D_SetPerspective(on);
    D3D_SetHidden(on);
}
