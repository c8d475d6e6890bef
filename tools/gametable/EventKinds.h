// The object event kinds the game's manifest names (events.tsv), each with
// the number the engine dispatches it under. The code-table generator takes
// from it which kinds a row may name, the data-file generator the number an
// event is written with, so the two cannot drift apart.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/input/Gestures.h"
#include "engine/input/InputEvents.h"
#include "engine/object/ObjectDef.h"
#include "engine/room/RoomEvents.h"
#include "engine/runner/StepPasses.h"

namespace gametable {

struct EventKind {
    const char* name;
    int32_t number;
};

inline constexpr EventKind kEventKinds[] = {
    {"Create", kEventCreate},
    {"Destroy", kEventDestroy},
    {"Alarm", kEventAlarm},
    {"Step", kEventStep},
    {"Collision", kEventTypeCollision},
    {"Keyboard", kEventKeyboard},
    {"Mouse", kEventMouse},
    {"Other", kEventOther},
    {"Draw", kEventDraw},
    {"KeyPress", kEventKeyPress},
    {"KeyRelease", kEventKeyRelease},
    {"CleanUp", kEventCleanUp},
    {"Gesture", kEventGesture},
    {"PreCreate", kEventPreCreate},
};

// The engine's number of the kind named, or -1 when no kind has the name.
constexpr int32_t EventKindNumber(std::string_view name) {
    for (const EventKind& kind : kEventKinds)
        if (name == kind.name) return kind.number;
    return -1;
}

}  // namespace gametable
