// The legacy 3D state kept beside the transform set: the 3D-mode switch and
// the eight 3D lights with the ambient colour and the lighting switch. Each
// light is kept twice: the light table the light constants and shaders' light
// uniforms are read from, and the record draw_light_get reports. Main thread
// only.
#pragma once

#include <cstdint>

constexpr int32_t kLightCount = 8;

// The 3D light state the light constants are built from. Changing it is
// followed by Lights_Changed() so the constants are rebuilt at the next draw.
// A light's vector of the other kind is zero: a directional light has no
// position and range, a point light no direction.
struct LightTable {
    uint8_t lighting;                  // the lighting switch
    uint32_t ambient;                  // as given (0xAABBGGRR)
    float ambientColour[4];            // r, g, b / 255 and 1
    float direction[kLightCount][4];   // directional lights: x, y, z, w
    float position[kLightCount][4];    // point lights: x, y, z, range
    float colour[kLightCount][4];      // r, g, b, a
    float enable[kLightCount];         // 0 or 1
    uint8_t kind[kLightCount];         // 0 directional, 1 point
};

LightTable& Graphics_Lights();
// Back to the start state: no light enabled or defined, ambient white,
// lighting off (both the table and the script records).
void Lights_Reset();
void Lights_Changed();

// What a script reads back of one light. All zero until defined.
struct LightRecord {
    float enabled;           // 0 or 1
    float type;              // 0 directional, 1 point
    float direction[4];      // directional: towards the light (the negated direction), w 1
    float positionRange[4];  // point: x, y, z, range
    float colour[4];         // r, g, b, a in 0..1
};

// Light indices are 0..7; a negative one is out of range too.
inline bool Lights_IndexValid(int32_t index) { return static_cast<uint32_t>(index) < kLightCount; }
// The record of a light; null outside 0..7.
const LightRecord* Lights_GetRecord(int32_t index);

// The cores of the light built-ins. Colours are 0xBBGGRR (the top byte is
// ignored; lights are opaque). An index outside 0..7 changes nothing and
// gives false; the caller reports it.
// Directional light shining along (dx, dy, dz), normalised; a zero direction
// stays zero.
bool GR_3D_SetLightDirection(int32_t index, float dx, float dy, float dz, uint32_t colour);
bool GR_3D_SetLightPoint(int32_t index, float x, float y, float z, float range, uint32_t colour);
bool GR_3D_EnableLight(int32_t index, bool on);
// The colour is kept as given (draw_light_get_ambient) and used as r, g, b with alpha 1.
void GR_3D_SetAmbient(uint32_t colour);
uint32_t GR_3D_GetAmbient();
// The lighting switch and render state 21 together.
void GR_3D_SetLighting(bool on);
bool GR_3D_GetLighting();

// 3D mode. A change draws what is pending, then sets the perspective and
// hidden-surface flags to the same value (so the depth test follows); asking
// for the current mode does nothing.
void GR_3D_Enable(bool on);
