// The image animation shared by background and sprite elements.
#include "engine/room/LayerElements.h"

float LayerImage_Advance(float index, float speed, int32_t speedType, double framesPerSecond, int32_t frameCount) {
    if (speedType == 1) index += speed;
    else if (framesPerSecond != 0.0) index = static_cast<float>(static_cast<double>(index) + speed / framesPerSecond);
    // One frame count at most per step: a faster speed keeps the index growing.
    const float n = static_cast<float>(frameCount);
    if (index >= n) index -= n;
    else if (index < 0.0f) index += n;
    return index;
}
