// Drawing the content of one view of the room: the layers of a layered room
// from back to front with every element by its kind, the depth merge of
// instances, legacy tiles and particle systems of a room without layers, and
// the draw events walked through the layers. The caller has set the view
// transform and passes the view bounds (room units) that the element drawers
// cull against. Main thread only.
//
// Sprites come from the sprite table below, backgrounds from this module's
// own table, layer scripts run by index through the script table below.
// What these drawers need of higher modules (shaders, particle systems, the
// global instance, the collector's switch, the window colour) comes through
// DrawServices, installed by the runner; a null member does nothing.
#pragma once

#include <cstdint>

#include "engine/graphics/ViewBounds.h"

class CInstance;
struct Room;
struct RoomLayer;
struct LayerElement;
struct BackgroundElement;
struct SpriteElement;
struct TileElement;
struct OldTileLayerElement;
struct InstanceElement;

struct DrawServices {
    // The global instance as self of code; the garbage-collected object model's switch.
    CInstance* (*globalInstance)() = nullptr;
    bool (*collectorEnabled)() = nullptr;
    // A layer's shader and its reset.
    void (*setShader)(int32_t shader) = nullptr;
    void (*resetShader)() = nullptr;
    // Particle systems: one system of a layer element; the depth-ordered
    // systems of a room without layers (-1e9 meaning none).
    void (*drawParticleSystem)(int32_t system) = nullptr;
    float (*particleMaxDepth)() = nullptr;
    float (*particleNextDepthBelow)(float depth) = nullptr;
    void (*drawParticlesAtDepth)(float depth) = nullptr;
    // Clears the current target to the window colour (the Pre-Draw clear).
    void (*clearToWindowColour)() = nullptr;
};
// Installs the services (copied); null puts the empty set back.
void Draw_SetServices(const DrawServices* services);
const DrawServices& Draw_Services();

// No particle system at any depth.
inline constexpr float kParticleNoDepth = -1e9f;
// Items of a room without layers are never drawn deeper than this.
inline constexpr float kLegacyDrawDepthCap = 11000.0f;

// The layer whose begin or end script runs, -1 outside them.
inline int32_t Layer_CurrentId = -1;

// ---------------------------------------------------------------------------
// Layered rooms

// Every visible layer of the current room from the deepest to the nearest.
void Layer_DrawAll(const ViewBounds& view);
// The instance element's instance; true when it is deactivated (the layer's
// walk ends there), false otherwise, drawn or not.
bool Layer_DrawInstance(const ViewBounds& view, RoomLayer* layer, InstanceElement* element);
void Layer_DrawOldTiles(const ViewBounds& view, RoomLayer* layer, OldTileLayerElement* element);
void BackgroundElement_Draw(const ViewBounds& view, RoomLayer* layer, BackgroundElement* element);
void SpriteElement_Draw(const ViewBounds& view, RoomLayer* layer, SpriteElement* element);
void TileElement_Draw(const ViewBounds& view, RoomLayer* layer, TileElement* element);
// A layer's shader (nothing for -1) and its reset.
void Layer_SetShader(int32_t shader);
void Layer_ResetShader(int32_t shader);
// A layer's begin or end script (nothing for -1) run as draw event (type, subtype).
void Layer_RunScript(int32_t layerId, int32_t script, int32_t type, int32_t subtype);

// ---------------------------------------------------------------------------
// One instance: its Draw event when its object has one, else its sprite.
// Nothing for an instance that is invisible, destroyed or deactivated.
void Instance_DrawSelf(CInstance* instance);
// Told of every instance whose sprite the engine draws itself (it has no Draw
// event), just before; for test records. Null (the default): none. Returns
// the old one.
using DefaultDrawObserver = void (*)(const CInstance* instance);
DefaultDrawObserver Instance_SetDefaultDrawObserver(DefaultDrawObserver observer);

// ---------------------------------------------------------------------------
// Rooms without layers

// The depth merge of instances, legacy tiles and particle systems; the
// cheaper forms below when the room has no tiles.
void Room_DrawLegacy(const ViewBounds& view);
void Room_DrawInstancesOnly();
void Room_DrawInstancesAndParticles(const ViewBounds& view);

// ---------------------------------------------------------------------------
// Draw events

// Performs the draw event (type, subtype) on every drawable instance of the
// current room in layer order (depth order without layers).
void DrawEvent_PerformAll(const ViewBounds& view, int32_t type, int32_t subtype);
// The same; with clear set, the target is cleared to the window colour right
// before the first handler runs. True when that clear happened.
bool DrawEvent_PerformPreDraw(const ViewBounds& view, int32_t type, int32_t subtype, bool clear);
