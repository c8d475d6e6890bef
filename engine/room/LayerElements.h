// Background, sprite and tile layer elements: their animation step, their
// per-frame update and the registrars of their built-ins.
#pragma once

#include <cstdint>

// One animation step of an image index: speed type 1 adds the speed, any other
// adds speed / framesPerSecond (nothing at 0 frames per second); then an index
// at or past frameCount loses one frameCount and a negative one gains one.
float LayerImage_Advance(float index, float speed, int32_t speedType, double framesPerSecond, int32_t frameCount);
