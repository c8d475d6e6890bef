// The settings part of the room record: size, speed, colour, persistence,
// backgrounds and views. The room record (RoomInstances.h) starts with it and
// the room built-in variables change it in place.
#pragma once

#include <cstdint>

inline constexpr int32_t kRoomBackgroundSlots = 8;
inline constexpr int32_t kRoomViews = 8;

struct RoomBackgroundSlot {
    uint8_t visible = 0;
    uint8_t foreground = 0;
    int32_t index = -1;  // background resource, -1 none
    float x = 0.0f;
    float y = 0.0f;
    uint8_t htiled = 0;
    uint8_t vtiled = 0;
    float hspeed = 0.0f;
    float vspeed = 0.0f;
    float xscale = 1.0f;
    float yscale = 1.0f;
    int32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
};

struct RoomView {
    uint8_t visible = 0;
    float xview = 0.0f;  // the rectangle seen in the room
    float yview = 0.0f;
    float wview = 640.0f;
    float hview = 480.0f;
    int32_t xport = 0;  // where it is drawn
    int32_t yport = 0;
    int32_t wport = 640;
    int32_t hport = 480;
    float angle = 0.0f;
    int32_t hborder = 32;
    int32_t vborder = 32;
    int32_t hspeed = -1;
    int32_t vspeed = -1;
    int32_t object = -1;  // followed object
    int32_t surfaceId = -1;
    int32_t camera = -1;
};

// The part of the room record that the room variables change in place.
struct RoomSettings {
    char* caption = nullptr;  // owned (memory manager); null for none
    int32_t speed = 30;
    int32_t width = 640;
    int32_t height = 480;
    uint8_t persistent = 0;
    uint32_t colour = 0xC0C0C0;
    uint8_t showColour = 1;
    uint8_t viewsEnabled = 0;
    RoomBackgroundSlot backgrounds[kRoomBackgroundSlots];
    RoomView views[kRoomViews];
};
