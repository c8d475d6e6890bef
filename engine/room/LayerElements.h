// Background, sprite and tile layer elements: their animation step, the
// per-frame step of any element, and the registrars of their built-ins.
#pragma once

#include <cstdint>

struct ScriptValue;
struct LayerElement;
struct BackgroundElement;
struct BackgroundElementData;
struct SpriteElement;
struct TilemapElement;
struct TileElement;
struct RoomLayer;
struct Room;

// One animation step of an image index: speed type 1 adds the speed, any other
// adds speed / framesPerSecond (nothing at 0 frames per second); then an index
// at or past frameCount loses one frameCount and a negative one gains one.
float LayerImage_Advance(float index, float speed, int32_t speedType, double framesPerSecond, int32_t frameCount);

// A background's data record with the defaults of layer_background_create
// (sprite -1), cleared first; null when memory ran out. Freed with
// BackgroundElementData_Free.
BackgroundElementData* BackgroundElementData_Create();
void BackgroundElementData_Free(BackgroundElementData* data);

// The per-frame steps: backgrounds (with data) and sprites advance their image
// index by the sprite's frame count and the game speed; tilemaps their frame
// (Tilemaps.h). LayerElement_Animate runs the step of the element's kind;
// other kinds have none.
void BackgroundElement_Step(BackgroundElement* element);
void SpriteElement_Step(SpriteElement* element);
void LayerElement_Animate(LayerElement* element);

// What the draw reads. A background's scale: with stretch set and a room, the
// room's size over the sprite's (when the index names a sprite), else its own
// xscale and yscale. Whether a tile's rectangle, (x, y) plus the layer offset
// to that point plus width x xscale by height x yscale in either direction,
// touches the view rectangle (room pixels, edges included).
void BackgroundElement_DrawScale(const BackgroundElementData* data, const Room* room, float& xscale, float& yscale);
bool TileElement_TouchesView(const TileElement* tile, const RoomLayer* layer, int32_t left, int32_t top,
                             int32_t right, int32_t bottom);

// The result becomes a new one-row array of these numbers.
void LayerElements_ReturnNumbers(ScriptValue& result, const double* values, int32_t count);

// The registrars of the layer_background_*, layer_sprite_*, layer_tile_* and
// tilemap built-ins (Tilemaps_RegisterBuiltins in Tilemaps.h).
void BackgroundElements_RegisterBuiltins();
void SpriteElements_RegisterBuiltins();
void TileElements_RegisterBuiltins();
