// Descriptions of games that run on the demo function table (DemoLayout.h):
// the demo game that scripts/play.sh runs, and small variations for tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/datafile/GameDescription.h"
#include "tools/demo/DemoLayout.h"

struct DemoRoom {
    std::string name;
    int speed = 30;
    int width = 640, height = 480;
    int creationCode = -1;  // a DemoCode row, -1 none
};

// An instance placed in a room: the room and the object, by name.
struct DemoPlacement {
    std::string room;
    std::string object;
};

struct DemoEvent {
    int type = 0, subtype = 0;
    int code = -1;  // a DemoCode row
};

struct DemoObject {
    std::string name;
    bool persistent = false;
    std::vector<DemoEvent> events;
};

struct DemoGameSetup {
    std::string name = "bird_demo";
    uint8_t debugByte = 1;         // 0: a game run for debugging (profiling allowed)
    uint32_t infoFlags = 0;
    std::vector<int> globalInit;   // DemoCode rows run once after the scripts are prepared
    std::vector<int> gameEnd;      // DemoCode rows run when the game ends
    std::vector<DemoRoom> rooms;   // in room order
    std::vector<DemoObject> objects;
    std::vector<DemoPlacement> placements;  // ids follow the header's last instance id in this order
    // Constants of the options chunk (name, value); none: no options chunk.
    std::vector<std::pair<std::string, std::string>> constants;
};

// The description of a game on the demo table: every row named in code
// order, script 0 on the greeting, the rooms in order.
GameDescription DemoGame_Describe(const DemoGameSetup& setup);
// The demo game itself: a greeting, a counter and four rooms that hand over
// to each other, frame by frame, until the last one ends the game.
DemoGameSetup DemoGame_Standard();
// o_keeper: a persistent object whose Create and Room Start events count up
// its instance variable demo_counter and say so.
DemoObject DemoGame_Keeper();
// Writes the description to a file; false with the writer's errors.
bool DemoGame_Write(const DemoGameSetup& setup, const std::string& path, std::string* errors);
